/* The smallest program there is, to weigh what starting a process costs. */
int main(void) { return 0; }
