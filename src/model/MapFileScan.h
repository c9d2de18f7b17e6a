#pragma once
// Scanning map file text: white space, numbers, strings and literals, and
// whole values checked and passed over without building anything. Each scan
// starts at the first byte of its token and returns the byte after it, or
// nullptr when the text there is not well-formed JSON.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "MapJsonText.h"

namespace MapJsonScan {

// True where the scans of white space and strings take sixteen bytes a step
// (SSE2, whatever the compiler); a test holds it on x86-64.
extern const bool kSixteenByteScans;

inline bool IsBlank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The first byte at or after p that is no JSON white space.
const char* SkipBlankRun(const char* p, const char* end);
// Most tokens follow the one before without white space or after one blank
// (a member's value after its colon).
inline const char* SkipBlanks(const char* p, const char* end) {
  if (p != end && static_cast<unsigned char>(*p) > ' ') return p;
  if (end - p >= 2 && *p == ' ' && static_cast<unsigned char>(p[1]) > ' ') return p + 1;
  return SkipBlankRun(p, end);
}

// The end of the JSON number at p, or nullptr when there is none.
inline const char* ScanNumber(const char* p, const char* end) {
  if (p != end && *p == '-') ++p;
  if (p == end) return nullptr;
  if (*p == '0') {
    ++p;
  } else if (IsDigit(*p)) {
    while (p != end && IsDigit(*p)) ++p;
  } else {
    return nullptr;
  }
  if (p != end && *p == '.') {
    ++p;
    if (p == end || !IsDigit(*p)) return nullptr;
    while (p != end && IsDigit(*p)) ++p;
  }
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p != end && (*p == '+' || *p == '-')) ++p;
    if (p == end || !IsDigit(*p)) return nullptr;
    while (p != end && IsDigit(*p)) ++p;
  }
  return p;
}

// The end of the JSON string at p (at its opening quotation mark), or nullptr
// when it is not well-formed (strict UTF-8 included). Escapes of lone
// surrogates are accepted: the reader reads each as U+FFFD.
const char* ScanString(const char* p, const char* end, bool* escaped = nullptr);

const char* ScanLiteral(const char* p, const char* end, const char* literal, size_t n);
// A string, a number or a literal.
const char* ScanScalar(const char* p, const char* end);

// The UTF-8 of the string body s[0, n) that ScanString passed, its escapes
// decoded; the escape of a lone surrogate gives U+FFFD.
void Unescape(const char* s, size_t n, std::string& out);

// Checks and passes over one JSON value, accepting what RapidJSON's parser
// accepts (and numbers beyond the double range). Nothing is built: the open
// objects and arrays are one bit each (object or array).
class TJsonSkipper {
 public:
  // The end of the value that starts at p (after any white space), or
  // nullptr when it is not well-formed.
  const char* Skip(const char* p, const char* end);

 private:
  // A member's key and colon; p is after "{" or ",".
  static const char* Key(const char* p, const char* end) {
    p = SkipBlanks(p, end);
    if (p == end || *p != '"' || !(p = ScanString(p, end))) return nullptr;
    p = SkipBlanks(p, end);
    if (p == end || *p != ':') return nullptr;
    return p + 1;
  }
  void Push(bool object) {
    // Bound: one bit per open level, so at most an eighth of the text.
    if (FDepth / 64 == FBits.size()) FBits.push_back(0);
    const uint64_t bit = uint64_t(1) << (FDepth % 64);
    if (object)
      FBits[FDepth / 64] |= bit;
    else
      FBits[FDepth / 64] &= ~bit;
    ++FDepth;
  }
  bool Top() const { return (FBits[(FDepth - 1) / 64] >> ((FDepth - 1) % 64)) & 1; }

  std::vector<uint64_t> FBits;
  size_t FDepth = 0;
};

}  // namespace MapJsonScan
