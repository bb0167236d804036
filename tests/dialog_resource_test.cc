// The Save File Info dialog compiled into the Windows module must be the
// dialog the simulated world builds from the module's table: this reads
// dialog resource 101 back out of the cross-built Tinctor.dll.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "tests/test_support.h"

namespace {

#ifdef TINCTOR_WIN_BUILD_DIR

class Reader {
 public:
  explicit Reader(std::string bytes) : bytes_(std::move(bytes)) {}
  bool Has(size_t at, size_t n) const { return at <= bytes_.size() && n <= bytes_.size() - at; }
  uint16_t U16(size_t at) const { return Has(at, 2) ? Read<uint16_t>(at) : 0; }
  uint32_t U32(size_t at) const { return Has(at, 4) ? Read<uint32_t>(at) : 0; }
  const std::string& bytes() const { return bytes_; }

 private:
  template <typename T>
  T Read(size_t at) const {
    T value;
    std::memcpy(&value, bytes_.data() + at, sizeof value);
    return value;
  }
  std::string bytes_;
};

// The file offset of resource `type`/`id` (first language), and its size;
// false when the module has none.
bool FindResource(const Reader& dll, uint32_t type, uint32_t id, size_t& at, size_t& size) {
  size_t pe = dll.U32(0x3C);
  if (dll.U32(pe) != 0x00004550) return false;  // "PE\0\0"
  size_t coff = pe + 4;
  unsigned sections = dll.U16(coff + 2);
  size_t optional = coff + 20;
  if (dll.U16(optional) != 0x10B) return false;  // a 32-bit module
  uint32_t resourceRva = dll.U32(optional + 96 + 2 * 8);
  size_t table = optional + dll.U16(coff + 16);
  auto fileOffset = [&](uint32_t rva, size_t& offset) {
    for (unsigned i = 0; i < sections; ++i) {
      size_t section = table + i * 40;
      uint32_t start = dll.U32(section + 12), length = dll.U32(section + 8);
      if (rva >= start && rva < start + length) {
        offset = dll.U32(section + 20) + (rva - start);
        return true;
      }
    }
    return false;
  };
  size_t root = 0;
  if (resourceRva == 0 || !fileOffset(resourceRva, root)) return false;
  // Walks one level of the resource tree: the entry with `wanted` (any when
  // 0), as an offset from the root.
  auto entry = [&](size_t directory, uint32_t wanted, uint32_t& target) {
    unsigned named = dll.U16(directory + 12), numbered = dll.U16(directory + 14);
    for (unsigned i = 0; i < named + numbered; ++i) {
      size_t item = directory + 16 + i * 8;
      if (wanted == 0 || dll.U32(item) == wanted) {
        target = dll.U32(item + 4);
        return true;
      }
    }
    return false;
  };
  uint32_t level = 0;
  if (!entry(root, type, level) || (level & 0x80000000u) == 0) return false;
  if (!entry(root + (level & 0x7FFFFFFF), id, level) || (level & 0x80000000u) == 0) return false;
  if (!entry(root + (level & 0x7FFFFFFF), 0, level) || (level & 0x80000000u) != 0) return false;
  size_t data = root + level;
  size = dll.U32(data + 4);
  return fileOffset(dll.U32(data), at) && dll.Has(at, size);
}

// A text or an ordinal of a dialog template; ordinals of the system's
// control classes are named.
std::u16string TextOrOrdinal(const Reader& dll, size_t& at) {
  if (dll.U16(at) == 0xFFFF) {
    uint16_t ordinal = dll.U16(at + 2);
    at += 4;
    switch (ordinal) {
      case 0x80: return u"Button";
      case 0x81: return u"Edit";
      case 0x82: return u"Static";
      default: return u"#" + std::u16string(1, static_cast<char16_t>(u'0' + ordinal % 10));
    }
  }
  std::u16string text;
  for (; dll.Has(at, 2) && dll.U16(at) != 0; at += 2) text += static_cast<char16_t>(dll.U16(at));
  at += 2;
  return text;
}

std::u16string Upper(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return text;
}

TEST(DialogResourceTest, TheModuleHoldsTheDialogOfTheTable) {
  std::string path = std::string(TINCTOR_WIN_BUILD_DIR) + "/Tinctor.dll";
  Reader dll(testing_support::ReadFile(path));
  ASSERT_FALSE(dll.bytes().empty()) << path;
  const win::DialogTemplate* table = nullptr;
  for (int i = 0; i < win::kModuleDialogCount; ++i)
    if (win::kModuleDialogs[i]->resourceId == 101) table = win::kModuleDialogs[i];
  ASSERT_NE(table, nullptr);
  size_t at = 0, size = 0;
  ASSERT_TRUE(FindResource(dll, 5, 101, at, size));  // RT_DIALOG
  size_t end = at + size;
  // A plain dialog template (not the extended one): style, extended style,
  // the number of controls, place and size, menu, class, caption, font.
  ASSERT_NE(dll.U16(at + 2), 0xFFFF) << "an extended template";
  EXPECT_EQ(dll.U32(at), table->style | 0x40) << "style";  // and DS_SETFONT, for the font
  EXPECT_EQ(dll.U32(at + 4), 0u);
  ASSERT_EQ(dll.U16(at + 8), table->itemCount);
  EXPECT_EQ(static_cast<int16_t>(dll.U16(at + 14)), table->cx);
  EXPECT_EQ(static_cast<int16_t>(dll.U16(at + 16)), table->cy);
  at += 18;
  EXPECT_EQ(TextOrOrdinal(dll, at), u"");  // no menu
  EXPECT_EQ(TextOrOrdinal(dll, at), u"");  // the system's dialog class
  EXPECT_EQ(TextOrOrdinal(dll, at), table->caption);
  EXPECT_EQ(dll.U16(at), table->pointSize);
  at += 2;
  EXPECT_EQ(TextOrOrdinal(dll, at), table->font);
  for (int i = 0; i < table->itemCount; ++i) {
    const win::DialogItem& item = table->items[i];
    at = (at + 3) & ~size_t{3};
    ASSERT_TRUE(dll.Has(at, 18) && at + 18 <= end) << i;
    EXPECT_EQ(dll.U32(at), item.style) << i;
    EXPECT_EQ(static_cast<int16_t>(dll.U16(at + 8)), item.x) << i;
    EXPECT_EQ(static_cast<int16_t>(dll.U16(at + 10)), item.y) << i;
    EXPECT_EQ(static_cast<int16_t>(dll.U16(at + 12)), item.cx) << i;
    EXPECT_EQ(static_cast<int16_t>(dll.U16(at + 14)), item.cy) << i;
    EXPECT_EQ(dll.U16(at + 16), static_cast<uint16_t>(item.id)) << i;
    at += 18;
    // The resource compiler writes the class by name, in capitals, or by the
    // system's number; the dialog manager takes either.
    EXPECT_EQ(Upper(TextOrOrdinal(dll, at)), Upper(item.className)) << i;
    EXPECT_EQ(TextOrOrdinal(dll, at), item.text) << i;
    at += 2 + dll.U16(at);  // creation data
  }
  EXPECT_LE(at, end);
}

#else

TEST(DialogResourceTest, TheModuleHoldsTheDialogOfTheTable) {
  GTEST_SKIP() << "no Windows build to read";
}

#endif

}  // namespace
