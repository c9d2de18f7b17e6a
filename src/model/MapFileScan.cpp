// Scanning map file text (MapFileScan.h).

#include "MapFileScan.h"

#include <cstring>

#include "MapJsonText.h"

// The sixteen-byte steps below need SSE2, which every x86-64 processor has:
// GCC and Clang say so with __SSE2__, MSVC with _M_X64 (or _M_IX86_FP on
// 32-bit x86). Elsewhere the scans go a byte at a time.
#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define TOVELKA_SCAN_SSE2 1
#include <emmintrin.h>
#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif
#elif defined(__x86_64__) || defined(_M_X64) || defined(_M_AMD64)
#error "the map file scans need SSE2 on x86-64"
#endif

namespace MapJsonScan {

#ifdef TOVELKA_SCAN_SSE2
const bool kSixteenByteScans = true;

namespace {

// The place of the lowest bit set in mask (not 0).
inline unsigned LowestBit(unsigned mask) {
#if defined(_MSC_VER) && !defined(__clang__)
  unsigned long place;
  _BitScanForward(&place, mask);
  return unsigned(place);
#else
  return unsigned(__builtin_ctz(mask));
#endif
}

}  // namespace
#else
const bool kSixteenByteScans = false;
#endif

// The first byte at or after p that is no JSON white space.
const char* SkipBlankRun(const char* p, const char* end) {
#ifdef TOVELKA_SCAN_SSE2
  // Sixteen bytes in one step: the first that is no blank is the lowest bit
  // clear in the mask of blanks.
  const __m128i blank = _mm_set1_epi8(' '), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'),
                tab = _mm_set1_epi8('\t');
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i any = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, blank), _mm_cmpeq_epi8(v, cr)),
                                     _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, tab)));
    const unsigned mask = unsigned(_mm_movemask_epi8(any));
    if (mask != 0xFFFF) return p + LowestBit(~mask);
    p += 16;
  }
#endif
  while (p != end && IsBlank(*p)) ++p;
  return p;
}

const char* ScanString(const char* p, const char* end, bool* escaped) {
  ++p;
  while (p != end) {
#ifdef TOVELKA_SCAN_SSE2
    // Sixteen bytes in one step up to the first that needs a look: a
    // quotation mark, a backslash, a control character or one beyond ASCII
    // (the last two are the bytes below 0x20 taken as signed).
    if (end - p >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i special = _mm_or_si128(
          _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))),
          _mm_cmplt_epi8(v, _mm_set1_epi8(0x20)));
      const unsigned mask = unsigned(_mm_movemask_epi8(special));
      if (mask == 0) {
        p += 16;
        continue;
      }
      p += LowestBit(mask);
    }
#endif
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"') return p + 1;
    if (c < 0x20) return nullptr;
    if (c >= 0x80) {
      const size_t len = JsonUtf8Length(p, size_t(end - p));
      if (len == 0) return nullptr;
      p += len;
      continue;
    }
    if (c != '\\') {
      ++p;
      continue;
    }
    if (escaped) *escaped = true;
    if (end - p < 2) return nullptr;
    switch (p[1]) {
      case '"':
      case '\\':
      case '/':
      case 'b':
      case 'f':
      case 'n':
      case 'r':
      case 't':
        p += 2;
        break;
      case 'u':
        if (end - p < 6 || !IsHex(p[2]) || !IsHex(p[3]) || !IsHex(p[4]) || !IsHex(p[5])) return nullptr;
        p += 6;
        break;
      default:
        return nullptr;
    }
  }
  return nullptr;
}

const char* ScanLiteral(const char* p, const char* end, const char* literal, size_t n) {
  return size_t(end - p) >= n && std::memcmp(p, literal, n) == 0 ? p + n : nullptr;
}

// The end of the string, number or literal at p, or nullptr.
const char* ScanScalar(const char* p, const char* end) {
  switch (*p) {
    case '"':
      return ScanString(p, end);
    case 't':
      return ScanLiteral(p, end, "true", 4);
    case 'f':
      return ScanLiteral(p, end, "false", 5);
    case 'n':
      return ScanLiteral(p, end, "null", 4);
    default:
      return ScanNumber(p, end);
  }
}

unsigned Hex4(const char* p) {
  unsigned v = 0;
  for (int k = 0; k < 4; ++k) {
    const char c = p[k];
    v = v * 16 + unsigned(IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  return v;
}

// The UTF-8 of the string body s[0, n) that ScanString passed, its escapes
// decoded; the escape of a lone surrogate gives U+FFFD.
void Unescape(const char* s, size_t n, std::string& out) {
  out.clear();
  const char* const end = s + n;
  while (s != end) {
    if (*s != '\\') {
      const char* run = s;
      while (s != end && *s != '\\') ++s;
      out.append(run, size_t(s - run));
      continue;
    }
    const char e = s[1];
    s += 2;
    switch (e) {
      case 'b':
        out += '\b';
        continue;
      case 'f':
        out += '\f';
        continue;
      case 'n':
        out += '\n';
        continue;
      case 'r':
        out += '\r';
        continue;
      case 't':
        out += '\t';
        continue;
      case 'u':
        break;
      default:  // quotation mark, backslash, slash
        out += e;
        continue;
    }
    uint32_t cp = Hex4(s);
    s += 4;
    if (cp >= 0xD800 && cp <= 0xDBFF && end - s >= 6 && s[0] == '\\' && s[1] == 'u') {
      const unsigned low = Hex4(s + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        s += 6;
      }
    }
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
    char bytes[4];
    out.append(bytes, size_t(Utf8Encode(cp, bytes) - bytes));
  }
}

const char* TJsonSkipper::Skip(const char* p, const char* end) {
  FDepth = 0;
  for (;;) {
    // A value.
    p = SkipBlanks(p, end);
    if (p == end) return nullptr;
    switch (*p) {
      case '{':
        p = SkipBlanks(p + 1, end);
        if (p != end && *p == '}') {
          ++p;
          break;
        }
        Push(true);
        if (!(p = Key(p, end))) return nullptr;
        continue;
      case '[':
        p = SkipBlanks(p + 1, end);
        if (p != end && *p == ']') {
          ++p;
          break;
        }
        Push(false);
        continue;
      case '"':
        p = ScanString(p, end);
        break;
      case 't':
        p = ScanLiteral(p, end, "true", 4);
        break;
      case 'f':
        p = ScanLiteral(p, end, "false", 5);
        break;
      case 'n':
        p = ScanLiteral(p, end, "null", 4);
        break;
      default:
        p = ScanNumber(p, end);
        break;
    }
    if (!p) return nullptr;
    // After a value: the next member or element, or the end of the open
    // objects and arrays.
    for (;;) {
      if (FDepth == 0) return p;
      p = SkipBlanks(p, end);
      if (p == end) return nullptr;
      const bool object = Top();
      if (*p == ',') {
        ++p;
        if (object && !(p = Key(p, end))) return nullptr;
        break;
      }
      if (*p != (object ? '}' : ']')) return nullptr;
      ++p;
      --FDepth;
    }
  }
}

}  // namespace MapJsonScan
