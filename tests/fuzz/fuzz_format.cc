// The bounded formatter, one directive at a time, against the C library's
// wide swprintf wherever the C library defines the result and can make it
// quickly; the other directives (any width or precision, unknown
// conversions) must still end in the buffer.
//
// Input: a capacity byte, the format up to the first NUL byte (one byte a
// character), then the bytes the arguments are taken from, in order.
#include <climits>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/wide_format.h"
#include "tests/fuzz/fuzz_support.h"

using fuzz_support::Check;

namespace {

// Arguments taken from the input; zeros when it runs out.
class Pool {
 public:
  Pool(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // Fills a T from the next sizeof(T) bytes in memory order and pads with zeros once the input
  // runs out. With only 01 02 left, Take<int32_t>() gives 0x0201 on a little-endian host, and
  // every later Take gives 0.
  template <typename T>
  T Take() {
    T value{};
    uint8_t bytes[sizeof(T)] = {};
    for (size_t i = 0; i < sizeof(T) && at_ < size_; ++i) bytes[i] = data_[at_++];
    std::memcpy(&value, bytes, sizeof(T));
    return value;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  // Only grows, and stops at size_.
  size_t at_ = 0;
};

// None means the segment passes no argument: plain text, a %% pair or an unrecognised conversion.
enum class Kind { None, Int, LongLong, SizeT, Double, Char, String };

// One piece of the format: literal text and at most one directive.
struct Segment {
  std::u16string text;
  Kind kind = Kind::None;
  // Number of '*' counts taken, at most two (width, then precision). star keeps them in that order
  // so that WithArguments passes them first.
  int stars = 0;
  int star[2] = {0, 0};
  bool comparable = true;  // the C library defines it and makes it fast
  char16_t conversion = 0;
  int32_t i = 0;
  long long ll = 0;
  size_t z = 0;
  double d = 0;
  // A zero unit is stored as '.', so c_str() hands every stored unit to both formatters.
  std::u16string s;
};

// A width or precision beyond this, as digits or from '*', stops the comparison. It also sizes the
// reference buffer.
constexpr int kLargestCompared = 4096;

// Advances past a run of digits and clamps at INT_MAX, so 99999999999 gives 2147483647 instead of
// overflowing. No digits give 0.
int ReadDigits(const std::u16string& format, size_t& at) {
  long long value = 0;
  while (at < format.size() && format[at] >= u'0' && format[at] <= u'9') {
    value = value * 10 + (format[at++] - u'0');
    if (value > INT_MAX) value = INT_MAX;
  }
  return static_cast<int>(value);
}

// Cuts the next segment from `format` at `at` and takes its arguments.
Segment NextSegment(const std::u16string& format, size_t& at, Pool& pool) {
  Segment segment;
  while (at < format.size()) {
    if (format[at] != u'%') {
      segment.text += format[at++];
      continue;
    }
    // A %% pair stays in the literal text and costs no argument, so the scan goes on to the next
    // directive.
    if (at + 1 < format.size() && format[at + 1] == u'%') {
      segment.text += u"%%";
      at += 2;
      continue;
    }
    // start keeps the '%' so that the whole directive, from flags to conversion, is appended to
    // the text.
    size_t start = at++;
    bool zero = false;
    while (at < format.size() &&
           std::u16string_view(u"-+ #0").find(format[at]) != std::u16string_view::npos)
      if (format[at++] == u'0') zero = true;
    // '*' takes an int32 from the pool at this point, in format order, which is the order the
    // formatter reads it.
    auto takeCount = [&](int& star) {
      if (at < format.size() && format[at] == u'*') {
        ++at;
        star = pool.Take<int32_t>();
        segment.star[segment.stars++] = star;
        if (star > kLargestCompared || star < -kLargestCompared) segment.comparable = false;
      } else if (ReadDigits(format, at) > kLargestCompared) {
        segment.comparable = false;
      }
    };
    int width = 0, precision = 0;
    takeCount(width);
    if (at < format.size() && format[at] == u'.') {
      ++at;
      takeCount(precision);
    }
    std::u16string modifier;
    while (at < format.size() &&
           std::u16string_view(u"lhwz").find(format[at]) != std::u16string_view::npos)
      modifier += format[at++];
    // A format that ends after the '%' or its flags leaves conversion 0, which falls to the branch
    // that stops the comparison.
    char16_t conversion = at < format.size() ? format[at++] : 0;
    segment.conversion = conversion;
    segment.text += format.substr(start, at - start);
    bool integer = std::u16string_view(u"diouxX").find(conversion) != std::u16string_view::npos;
    // ll and z pick the wider types. Any other modifier, such as l or w, still passes an int but
    // stops the comparison.
    if (integer) {
      segment.kind = modifier == u"ll"  ? Kind::LongLong
                     : modifier == u"z" ? Kind::SizeT
                                        : Kind::Int;
      segment.comparable =
          segment.comparable && (modifier.empty() || modifier == u"h" || modifier == u"hh" ||
                                 modifier == u"ll" || modifier == u"z");
    } else if (std::u16string_view(u"fFeEgG").find(conversion) != std::u16string_view::npos) {
      segment.kind = Kind::Double;
      segment.comparable = segment.comparable && modifier.empty();
    } else if (conversion == u'c' || conversion == u's' || conversion == u'S') {
      segment.kind = conversion == u'c' ? Kind::Char : Kind::String;
      // The C library leaves "0" undefined for them; its %S is another form.
      segment.comparable = segment.comparable && modifier.empty() && !zero && conversion != u'S';
    } else {
      segment.comparable = false;
    }
    switch (segment.kind) {
      case Kind::Int: segment.i = pool.Take<int32_t>(); break;
      case Kind::LongLong: segment.ll = pool.Take<long long>(); break;
      case Kind::SizeT: segment.z = pool.Take<size_t>(); break;
      case Kind::Double: segment.d = pool.Take<double>(); break;
      case Kind::Char: segment.i = pool.Take<uint16_t>(); break;
      case Kind::String: {
        // One length byte, then that many 16-bit units, so a length of 3 uses 7 pool bytes.
        uint8_t length = pool.Take<uint8_t>();
        for (int k = 0; k < length; ++k) {
          char16_t c = pool.Take<uint16_t>();
          segment.s += c == 0 ? u'.' : c;
        }
        break;
      }
      case Kind::None: break;
    }
    return segment;
  }
  // Reached only when the format ran out: trailing text with no directive.
  return segment;
}

// Calls `call` with the segment's arguments.
template <typename Call>
int WithArguments(const Segment& segment, const std::u16string& text, Call call) {
  // Puts the star counts before the value, in format order, so the argument list mirrors the
  // directive.
  auto stars = [&](auto... value) -> int {
    switch (segment.stars) {
      case 0: return call(value...);
      case 1: return call(segment.star[0], value...);
      default: return call(segment.star[0], segment.star[1], value...);
    }
  };
  (void)text;
  switch (segment.kind) {
    case Kind::Int: return stars(segment.i);
    case Kind::LongLong: return stars(segment.ll);
    case Kind::SizeT: return stars(segment.z);
    case Kind::Double: return stars(segment.d);
    case Kind::Char: return stars(segment.i);
    case Kind::String: return stars(segment.s.c_str());
    default: return stars();
  }
}

void CheckSegment(const Segment& segment, size_t capacity) {
  // One guard unit past the capacity, filled with 0x5A5A, catches any write beyond it.
  std::vector<char16_t> ours(capacity + 1, 0x5A5A);
  int length = WithArguments(segment, segment.text, [&](auto... value) {
    return BoundedFormat(ours.data(), capacity, segment.text.c_str(), value...);
  });
  Check(ours[capacity] == 0x5A5A, "wrote past the capacity");
  Check(length < static_cast<int>(capacity), "length not below the capacity");
  // A result of -1 means the text was cut off, and the terminator is then expected at capacity -
  // 1.
  size_t written = length >= 0 ? static_cast<size_t>(length) : capacity - 1;
  Check(ours[written] == 0, "not terminated");
  if (!segment.comparable) return;

  // The reference: the same format with %ls and %lc for the wide forms.
  std::wstring format;
  for (size_t k = 0; k < segment.text.size(); ++k) {
    bool last = k + 1 == segment.text.size();
    // The segment's directive ends its text, so the 'l' lands just before the conversion letter:
    // %5s becomes %5ls.
    if (last && (segment.kind == Kind::Char || segment.kind == Kind::String)) format += L'l';
    format += static_cast<wchar_t>(segment.text[k]);
  }
  std::wstring wide(segment.s.begin(), segment.s.end());
  // swprintf returns a negative value when its output would not fit, and the comparison is skipped
  // then.
  std::vector<wchar_t> expected(3 * kLargestCompared + 8192);
  int expectedLength = WithArguments(segment, segment.text, [&](auto... value) {
    // Swaps only the char16_t string for its wchar_t copy; every other argument passes unchanged.
    auto widen = [&](auto v) {
      if constexpr (std::is_same_v<decltype(v), const char16_t*>)
        return static_cast<const wchar_t*>(wide.c_str());
      else
        return v;
    };
    return std::swprintf(expected.data(), expected.size(), format.c_str(), widen(value)...);
  });
  if (expectedLength < 0) return;  // beyond the reference buffer
  size_t full = static_cast<size_t>(expectedLength);
  // With capacity 4 and a full text of "hello" (5 units), the length must be -1, and only the
  // first 3 units are compared.
  if (full < capacity) {
    Check(length == expectedLength, "length differs from the C library");
  } else {
    Check(length == -1, "a text that does not fit was not reported");
  }
  size_t compared = full < capacity ? full : capacity - 1;
  for (size_t k = 0; k < compared; ++k)
    Check(ours[k] == static_cast<char16_t>(expected[k]), "text differs from the C library");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // A capacity of 1 to 256, or 8192 for 0xFF. A capacity of 1 leaves room only for the terminator.
  size_t capacity = data[0] == 0xFF ? 8192 : 1 + data[0];
  // The format ends at the first NUL after the capacity byte or at the end of the input; the
  // argument bytes start after that NUL.
  const uint8_t* end = static_cast<const uint8_t*>(std::memchr(data + 1, 0, size - 1));
  size_t formatLength = end != nullptr ? static_cast<size_t>(end - data - 1) : size - 1;
  std::u16string format(data + 1, data + 1 + formatLength);
  size_t argumentsAt = 1 + formatLength + (end != nullptr ? 1 : 0);
  Pool pool(data + argumentsAt, size - argumentsAt);
  // NextSegment always consumes at least one format character, so the loop ends.
  for (size_t at = 0; at < format.size();) CheckSegment(NextSegment(format, at, pool), capacity);
  return 0;
}
