/*
 * Cuts library text into line pieces and turns the lines of one quote into a pair of bulletins, by
 * two independent routes. The reference route works on bytes in memory, through ByteReader and
 * then ReferencePieces; the other opens a path with TextReader. Both copies, and BoxPieces, write
 * through a Bulletins object, whose Finish reads the files back into the result, so equality
 * compares the bytes on disk.
 */
#include "tests/support/LookupCheck.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "library/Bulletin.h"
#include "platform/TextFile.h"

namespace {

constexpr std::size_t kLineBuffer = 75;

class ByteReader {
 public:
  explicit ByteReader(std::string_view data) : data_(data) {}

  // -1 at the end of the data.
  int Next() {
    // Bytes come back as 0 to 255, so 0xFF is not taken for the end.
    while (at_ < data_.size()) {
      const char c = data_[at_++];
      if (c == '\x1a')
        at_ = data_.size();
      else if (c != '\r')
        return static_cast<unsigned char>(c);
    }
    return -1;
  }
  // Reads ahead and steps back, because leftover CRs or a Ctrl-Z are bytes but make no further
  // piece.
  bool Peek() {
    const std::size_t keep = at_;
    const bool more = Next() >= 0;
    at_ = keep;
    return more;
  }

 private:
  std::string_view data_;
  std::size_t at_ = 0;
};

std::string ReadBack(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

struct Bulletins {
  // Written straight to the files, which only this test reads: no replacement, no flush.
  explicit Bulletins(const std::string& dir)
      : txtPath(dir + "/t"),
        ansPath(dir + "/a"),
        txtFile(open(txtPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666)),
        ansFile(open(ansPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666)) {
    txt.Attach(txtFile);
    ans.Attach(ansFile);
  }
  CopiedQuote Finish(bool found) {
    txt.Close();
    ans.Close();
    close(txtFile);
    close(ansFile);
    return {found, ReadBack(txtPath), ReadBack(ansPath)};
  }
  // The paths stay declared before the descriptors: members are initialised in this order, and
  // open() uses the paths.
  std::string txtPath, ansPath;
  int txtFile, ansFile;
  TextWriter txt, ans;
};

QuoteNumber Number(std::string_view digits) {
  QuoteNumber qId{'@'};
  for (std::size_t k = 0; k < 4; ++k) qId[k + 1] = digits[k];
  return qId;
}

}  // namespace

// With size 4, "abcdef\n" gives "abc", "def" and an empty piece, as the LF is still unread when
// "def" is full. The size must be at least 2, or no byte is consumed.
std::vector<std::string> ReferencePieces(std::string_view data, std::size_t size) {
  std::vector<std::string> pieces;
  ByteReader reader(data);
  while (reader.Peek()) {
    std::string piece;
    while (piece.size() < size - 1) {
      const int c = reader.Next();
      if (c < 0 || c == '\n') break;
      piece += static_cast<char>(c);
    }
    pieces.push_back(piece);
  }
  return pieces;
}

std::vector<std::string> ReaderPieces(const std::string& path, std::size_t size, bool viewed) {
  std::vector<std::string> pieces;
  TextReader reader;
  reader.Open(path.c_str());
  std::vector<char> line(size);
  for (;;) {
    const char* piece = line.data();
    const long length =
        viewed ? reader.NextPiece(piece, line.data(), size) : reader.ReadLine(line.data(), size);
    if (length < 0) break;
    // The explicit length keeps NUL bytes within a piece.
    pieces.emplace_back(piece, static_cast<std::size_t>(length));
  }
  return pieces;
}

CopiedQuote ReferenceCopy(std::string_view library, std::string_view number,
                          const std::string& dir) {
  Bulletins out(dir);
  const std::vector<std::string> pieces = ReferencePieces(library, kLineBuffer);
  bool found = false;
  auto piece = pieces.begin();
  while (piece != pieces.end()) {
    const std::string& line = *piece++;
    if (line.size() < 5 || line.compare(1, 4, number) != 0) continue;
    found = true;
    // A match starting with '~' counts as found but copies nothing, and the search goes on.
    if (line[0] == '~') continue;
    // An empty piece yields '\0' here, so blank lines are copied rather than ending the quote.
    for (; piece != pieces.end() && (*piece)[0] != '~'; ++piece)
      WriteBoxedLine(out.txt, out.ans, piece->c_str());
    break;
  }
  return out.Finish(found);
}

CopiedQuote GeneratorCopy(const std::string& path, std::string_view number,
                          const std::string& dir) {
  Bulletins out(dir);
  TextReader library;
  library.Open(path.c_str());
  const bool found = CopyQuote(library, Number(number), out.txt, out.ans);
  return out.Finish(found);
}

CopiedQuote BoxPieces(const std::vector<std::string>& pieces, std::size_t first, std::size_t count,
                      bool found, const std::string& dir) {
  Bulletins out(dir);
  for (std::size_t k = first; k < first + count && k < pieces.size(); ++k)
    WriteBoxedLine(out.txt, out.ans, pieces[k].c_str());
  return out.Finish(found);
}
