/*
 * Turns a record number into its name, or into hex when it has none, and a name back into its
 * numbers.
 */
#include "kelda/biff/records.h"

namespace kelda::biff {

std::string hex4(uint32_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s = "0x0000";
  // Fills from the last digit back: 0x1AB gives 0x01AB, and bits above the low 16 are dropped.
  for (int i = 0; i < 4; ++i) s[size_t(5 - i)] = kDigits[(value >> (4 * i)) & 0xF];
  return s;
}

std::string recordLabel(uint16_t number) {
  const std::string_view name = recordName(number);
  return name.empty() ? hex4(number) : std::string(name);
}

std::vector<uint16_t> recordNumbersNamed(std::string_view name) {
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
  std::vector<uint16_t> numbers;
  for (const RecordKind& k : recordKinds()) {
    const std::string_view kind = k.name;
    // Only name is upper-cased, so the table's names must be in capitals to match.
    if (kind.size() == name.size() && std::equal(kind.begin(), kind.end(), name.begin(),
                                                 [&](char a, char b) { return a == upper(b); }))
      numbers.push_back(k.number);
  }
  return numbers;
}

}  // namespace kelda::biff
