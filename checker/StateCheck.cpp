/*
 * Tests the stored state's quote reference, date and update option one after another, none
 * depending on the others, so one state can bring up to three warnings. Each test builds its
 * message, and Write prints it and raises the count that is returned; the state is left as it is.
 */
#include "checker/StateCheck.h"

#include <algorithm>

#include "library/Format.h"
#include "library/Text.h"
#include "platform/Console.h"

namespace {

// February has its 29th, as in a leap year.
constexpr int kDaysIn[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

void Write(Text& finding, int& count) {
  Text line;
  line << "ZK-BBS.DAT: warning: " << finding.View() << "\n";
  WriteToOutput(line.View());
  ++count;
}

}  // namespace

int WriteStateFindings(const QuoteStat& state, std::string_view next) {
  int count = 0;
  const bool digits = std::all_of(state.qId.begin() + 1, state.qId.end(), IsDigit);
  if (state.qId[0] != '@' || !digits) {
    Text finding;
    finding << "the quote reference ";
    finding.Quoted({state.qId.data(), state.qId.size()})
        << " is not \"@\" and four digits; the generator takes characters 1 to 4 as the "
           "number, so the next due run shows "
        << next << ". EDITSTAT stores it right when given \"@\" and the four digits";
    Write(finding, count);
  }
  // The day is stored encoded and has to be decoded before it is compared with the calendar.
  const int day = DecodeDay(state.qDay);
  const int month = state.qMon;
  // The month is tested first, so that the || stops before an index outside kDaysIn is used. 30
  // February fails because 30 is more than 29.
  if (month < 1 || month > 12 || day < 1 || day > kDaysIn[month - 1]) {
    Text finding;
    if (month < 1 || month > 12)
      finding << "month " << month << " is no month";
    else
      finding << "day " << day << " of month " << month << " is no date";
    finding << ": no day ever matches it, so the next run is due whatever the date and changes "
               "the quote";
    Write(finding, count);
  }
  if (state.runOpt != 0 && state.runOpt != 1) {
    Text finding;
    finding << "the update option " << state.runOpt
            << " is neither 0 nor 1: the generator takes it as 0, and changes the quote at most "
               "once a day";
    Write(finding, count);
  }
  return count;
}
