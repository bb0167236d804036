#include "platform/wide_format.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

struct Directive {
  bool left = false, zero = false, plus = false, space = false, alt = false;
  size_t width = 0;    // any int's magnitude fits
  int precision = -1;  // -1: none given
};

// The text being built, which never grows past `limit` units: a caller with
// a buffer of that size learns that the text did not fit without the rest
// of it being made, however wide a field was asked for.
class Sink {
 public:
  Sink(std::u16string& out, size_t limit) : out_(out), limit_(limit) {}

  bool Full() const { return out_.size() >= limit_; }
  void Put(char16_t c) {
    if (!Full()) out_ += c;
  }
  void Put(std::u16string_view text) { out_.append(text.substr(0, limit_ - out_.size())); }
  void Repeat(size_t count, char16_t c) {
    size_t room = limit_ - out_.size();
    out_.append(count < room ? count : room, c);
  }

 private:
  std::u16string& out_;
  size_t limit_;
};

// A conversion's text: a head, then a run of zeros that is only counted (a
// precision's or the C library's exact digits beyond a double's), then a
// tail.
struct Body {
  std::u16string head;
  size_t zeros = 0;
  std::u16string tail;
  size_t Size() const { return head.size() + zeros + tail.size(); }
};

// Writes the sign or prefix and the body, padded to the width: on the right
// for "-", with zeros after the prefix for "0" on a number, else with blanks
// on the left.
void Emit(Sink& out, const Directive& directive, std::u16string_view prefix, const Body& body,
          bool numeric) {
  size_t length = prefix.size() + body.Size();
  size_t fill = directive.width > length ? directive.width - length : 0;
  if (!directive.left && !(directive.zero && numeric)) out.Repeat(fill, u' ');
  out.Put(prefix);
  if (!directive.left && directive.zero && numeric) out.Repeat(fill, u'0');
  out.Put(body.head);
  out.Repeat(body.zeros, u'0');
  out.Put(body.tail);
  if (directive.left) out.Repeat(fill, u' ');
}

// The digits of `value`, without the zeros that a precision adds.
std::u16string Digits(uint64_t value, unsigned base, bool upper) {
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char16_t digits[64];
  size_t start = sizeof digits / sizeof digits[0];
  do digits[--start] = static_cast<char16_t>(set[value % base]);
  while ((value /= base) != 0);
  return std::u16string(digits + start, digits + sizeof digits / sizeof digits[0]);
}

// The length modifier: hh, h, none (also l and w: 32 bits, as on the
// system), ll, z.
enum class Size { Char, Short, Int, LongLong, SizeT };

int64_t TakeSigned(va_list& args, Size size) {
  switch (size) {
    case Size::Char: return static_cast<signed char>(va_arg(args, int));
    case Size::Short: return static_cast<short>(va_arg(args, int));
    case Size::LongLong: return va_arg(args, long long);
    case Size::SizeT: return static_cast<int64_t>(static_cast<intptr_t>(va_arg(args, size_t)));
    default: return va_arg(args, int);
  }
}

uint64_t TakeUnsigned(va_list& args, Size size) {
  switch (size) {
    case Size::Char: return static_cast<unsigned char>(va_arg(args, unsigned));
    case Size::Short: return static_cast<unsigned short>(va_arg(args, unsigned));
    case Size::LongLong: return va_arg(args, unsigned long long);
    case Size::SizeT: return va_arg(args, size_t);
    default: return va_arg(args, unsigned);
  }
}

void FormatInteger(Sink& out, Directive directive, char16_t conversion, va_list& args, Size size) {
  bool isSigned = conversion == u'd' || conversion == u'i';
  uint64_t magnitude;
  bool negative = false;
  if (isSigned) {
    int64_t value = TakeSigned(args, size);
    negative = value < 0;
    magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  } else {
    magnitude = TakeUnsigned(args, size);
  }
  unsigned base = conversion == u'o' ? 8 : (conversion == u'x' || conversion == u'X') ? 16 : 10;
  std::u16string prefix;
  if (negative)
    prefix = u"-";
  else if (isSigned && directive.plus)
    prefix = u"+";
  else if (isSigned && directive.space)
    prefix = u" ";
  if (directive.alt && base == 16 && magnitude != 0) prefix += conversion == u'X' ? u"0X" : u"0x";
  Body body;
  // A precision of 0 prints no digit for the value 0.
  if (magnitude != 0 || directive.precision != 0)
    body.tail = Digits(magnitude, base, conversion == u'X');
  if (directive.precision > 0 && body.tail.size() < static_cast<size_t>(directive.precision))
    body.zeros = static_cast<size_t>(directive.precision) - body.tail.size();
  // "#" with "o" makes the first digit a 0, raising the precision if need be.
  if (directive.alt && base == 8 && body.zeros == 0 && (body.tail.empty() || body.tail[0] != u'0'))
    body.zeros = 1;
  if (directive.precision >= 0) directive.zero = false;
  Emit(out, directive, prefix, body, true);
}

// A double has at most 1074 digits after the point and 767 significant
// ones; from this precision on, the C library only adds zeros.
constexpr int kExactPrecision = 1100;

// The number by the C library, at most at kExactPrecision, with the zeros of
// a greater precision counted in the body, and the width applied here, so
// that no width or precision can make the text larger than the sink.
void FormatFloat(Sink& out, const Directive& directive, char16_t conversion, va_list& args) {
  double value = va_arg(args, double);
  int precision = directive.precision < 0 ? 6 : directive.precision;
  size_t extraZeros = 0;
  if (precision > kExactPrecision) {
    extraZeros = static_cast<size_t>(precision - kExactPrecision);
    precision = kExactPrecision;
  }
  char format[16];
  char* f = format;
  *f++ = '%';
  if (directive.plus) *f++ = '+';
  if (directive.space) *f++ = ' ';
  if (directive.alt) *f++ = '#';
  *f++ = '.';
  *f++ = '*';
  *f++ = static_cast<char>(conversion);
  *f = 0;
  char text[kExactPrecision + 400];
  int n = std::snprintf(text, sizeof text, format, precision, value);
  if (n < 0 || static_cast<size_t>(n) >= sizeof text) return;
  std::u16string digits(text, text + n);
  std::u16string prefix;
  if (!digits.empty() && (digits[0] == u'-' || digits[0] == u'+' || digits[0] == u' ')) {
    prefix = digits.substr(0, 1);
    digits.erase(0, 1);
  }
  bool finite = std::isfinite(value);
  // %g drops trailing zeros unless "#" keeps them.
  bool keepsZeros = !(conversion == u'g' || conversion == u'G') || directive.alt;
  Body body;
  size_t exponent = digits.find_first_of(u"eE");
  if (exponent == std::u16string::npos) exponent = digits.size();
  body.head = digits.substr(0, exponent);
  body.tail = digits.substr(exponent);
  if (finite && keepsZeros) body.zeros = extraZeros;
  Emit(out, directive, prefix, body, finite);
}

// A number of digits at `*p`, held at INT_MAX when larger.
int ReadCount(const char16_t*& p) {
  int count = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p) {
    int digit = *p - u'0';
    count = count > (INT_MAX - digit) / 10 ? INT_MAX : count * 10 + digit;
  }
  return count;
}

void AppendFormatTo(Sink& out, const char16_t* format, va_list& ap) {
  for (const char16_t* p = format; p != nullptr && *p != 0 && !out.Full(); ++p) {
    if (*p != u'%') {
      out.Put(*p);
      continue;
    }
    ++p;
    if (*p == u'%') {
      out.Put(u'%');
      continue;
    }
    Directive directive;
    for (;; ++p) {
      if (*p == u'-')
        directive.left = true;
      else if (*p == u'0')
        directive.zero = true;
      else if (*p == u'+')
        directive.plus = true;
      else if (*p == u' ')
        directive.space = true;
      else if (*p == u'#')
        directive.alt = true;
      else
        break;
    }
    if (*p == u'*') {
      // A negative width is a "-" flag and the width's magnitude.
      int width = va_arg(ap, int);
      if (width < 0) directive.left = true;
      directive.width = static_cast<size_t>(width < 0 ? -static_cast<int64_t>(width) : width);
      ++p;
    } else {
      directive.width = static_cast<size_t>(ReadCount(p));
    }
    if (*p == u'.') {
      ++p;
      if (*p == u'*') {
        // A negative precision counts as none.
        directive.precision = va_arg(ap, int);
        if (directive.precision < 0) directive.precision = -1;
        ++p;
      } else {
        directive.precision = ReadCount(p);
      }
    }
    Size size = Size::Int;
    int longs = 0, shorts = 0;
    for (;; ++p) {
      if (*p == u'l')
        ++longs;
      else if (*p == u'h')
        ++shorts;
      else if (*p == u'z')
        size = Size::SizeT;
      else if (*p != u'w')
        break;
    }
    if (longs >= 2)
      size = Size::LongLong;
    else if (shorts >= 2)
      size = Size::Char;
    else if (shorts == 1)
      size = Size::Short;
    char16_t conversion = *p;
    switch (conversion) {
      case u'd':
      case u'i':
      case u'u':
      case u'x':
      case u'X':
      case u'o': FormatInteger(out, directive, conversion, ap, size); break;
      case u'f':
      case u'F':
      case u'e':
      case u'E':
      case u'g':
      case u'G': FormatFloat(out, directive, conversion, ap); break;
      case u'c': {
        Body body;
        body.head = std::u16string(1, static_cast<char16_t>(va_arg(ap, int)));
        Emit(out, directive, u"", body, false);
        break;
      }
      case u's':
      case u'S': {
        const char16_t* s = va_arg(ap, const char16_t*);
        std::u16string_view text = s == nullptr ? u"(null)" : s;
        if (directive.precision >= 0 && text.size() > static_cast<size_t>(directive.precision))
          text = text.substr(0, static_cast<size_t>(directive.precision));
        Body body;
        body.head = text;
        Emit(out, directive, u"", body, false);
        break;
      }
      case 0:
        --p;  // a lone % at the end: stop at the terminator
        break;
      default:
        out.Put(u'%');
        out.Put(conversion);
        break;
    }
  }
}

}  // namespace

void AppendFormatV(std::u16string& out, const char16_t* format, va_list args) {
  Sink sink(out, SIZE_MAX);
  va_list ap;
  va_copy(ap, args);
  AppendFormatTo(sink, format, ap);
  va_end(ap);
}

int BoundedFormatV(char16_t* buffer, size_t capacity, const char16_t* format, va_list args) {
  if (buffer == nullptr || capacity == 0) return -1;
  if (format == nullptr) {
    buffer[0] = 0;
    return -1;
  }
  // One unit more than fits tells that the text was cut.
  std::u16string text;
  Sink sink(text, capacity);
  va_list ap;
  va_copy(ap, args);
  AppendFormatTo(sink, format, ap);
  va_end(ap);
  bool fits = text.size() < capacity;
  size_t n = fits ? text.size() : capacity - 1;
  text.copy(buffer, n);
  buffer[n] = 0;
  return fits ? static_cast<int>(n) : -1;
}

int BoundedFormat(char16_t* buffer, size_t capacity, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  int result = BoundedFormatV(buffer, capacity, format, args);
  va_end(args);
  return result;
}
