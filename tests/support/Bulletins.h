// The bulletins as they must stand on disk, CR LF line ends included, for comparing byte for
// byte with what the generator wrote.
#pragma once

#include <string>
#include <vector>

std::string TxtBulletin(const std::vector<std::string>& quoteLines);
std::string AnsBulletin(const std::vector<std::string>& quoteLines);
