#include "kelda/format/number_formats.h"

#include <iterator>

#include "kelda/ids.h"

namespace kelda {
namespace {

using automation::Variant;

// The built-in strings, ids 0 to 58; "\uFFE5" is the fullwidth yen sign.
constexpr std::u16string_view kBuiltIn[] = {
    u"General",                                        // 0
    u"0",                                              // 1
    u"0.00",                                           // 2
    u"#,##0",                                          // 3
    u"#,##0.00",                                       // 4
    u"\"\uFFE5\"#,##0;\"\uFFE5\"\\-#,##0",             // 5
    u"\"\uFFE5\"#,##0;[Red]\"\uFFE5\"\\-#,##0",        // 6
    u"\"\uFFE5\"#,##0.00;\"\uFFE5\"\\-#,##0.00",       // 7
    u"\"\uFFE5\"#,##0.00;[Red]\"\uFFE5\"\\-#,##0.00",  // 8
    u"0%",                                             // 9
    u"0.00%",                                          // 10
    u"0.00E+00",                                       // 11
    u"#\\ ?/?",                                        // 12
    u"#\\ ?\?/??",                      // 13 (the escaped ? keeps "??/" from reading as a trigraph)
    u"yyyy-m-d",                        // 14
    u"d-mmm-yy",                        // 15
    u"d-mmm",                           // 16
    u"mmm-yy",                          // 17
    u"h:mm\\ AM/PM",                    // 18
    u"h:mm:ss\\ AM/PM",                 // 19
    u"h:mm",                            // 20
    u"h:mm:ss",                         // 21
    u"yyyy-m-d\\ h:mm",                 // 22
    u"\\$#,##0_);\\(\\$#,##0\\)",       // 23
    u"\\$#,##0_);[Red]\\(\\$#,##0\\)",  // 24
    u"\\$#,##0.00_);\\(\\$#,##0.00\\)",                                                     // 25
    u"\\$#,##0.00_);[Red]\\(\\$#,##0.00\\)",                                                // 26
    u"",                                                                                    // 27
    u"",                                                                                    // 28
    u"",                                                                                    // 29
    u"m-d-yy",                                                                              // 30
    u"yyyy\"年\"m\"月\"d\"日\"",                                                            // 31
    u"h\"时\"mm\"分\"",                                                                     // 32
    u"h\"时\"mm\"分\"ss\"秒\"",                                                             // 33
    u"",                                                                                    // 34
    u"",                                                                                    // 35
    u"",                                                                                    // 36
    u"#,##0;\\-#,##0",                                                                      // 37
    u"#,##0;[Red]\\-#,##0",                                                                 // 38
    u"#,##0.00;\\-#,##0.00",                                                                // 39
    u"#,##0.00;[Red]\\-#,##0.00",                                                           // 40
    u"_ * #,##0_ ;_ * \\-#,##0_ ;_ * \"-\"_ ;_ @_ ",                                        // 41
    u"_ \"\uFFE5\"* #,##0_ ;_ \"\uFFE5\"* \\-#,##0_ ;_ \"\uFFE5\"* \"-\"_ ;_ @_ ",          // 42
    u"_ * #,##0.00_ ;_ * \\-#,##0.00_ ;_ * \"-\"??_ ;_ @_ ",                                // 43
    u"_ \"\uFFE5\"* #,##0.00_ ;_ \"\uFFE5\"* \\-#,##0.00_ ;_ \"\uFFE5\"* \"-\"??_ ;_ @_ ",  // 44
    u"mm:ss",                                                                               // 45
    u"[h]:mm:ss",                                                                           // 46
    u"mm:ss.0",                                                                             // 47
    u"##0.0E+0",                                                                            // 48
    u"@",                                                                                   // 49
    u"",                                                                                    // 50
    u"",                                                                                    // 51
    u"",                                                                                    // 52
    u"",                                                                                    // 53
    u"",                                                                                    // 54
    u"上午/下午h\"时\"mm\"分\"",                                                            // 55
    u"上午/下午h\"时\"mm\"分\"ss\"秒\"",                                                    // 56
    u"yyyy\"年\"m\"月\"",                                                                   // 57
    u"m\"月\"d\"日\"",                                                                      // 58
};
static_assert(std::size(kBuiltIn) == 59);

}  // namespace

int32_t CNumberFormats::resolve(const Variant& index) const {
  int32_t id;
  if (FAILED(automation::tryToInt32(automation::deref(index.get()), id))) return -1;
  return id >= 0 && size_t(id) < formats_.size() ? id : -1;
}

std::u16string CNumberFormats::Item(const Variant& index) const {
  int32_t id = resolve(index);
  return id < 0 ? std::u16string() : formats_[size_t(id)];
}

int32_t CNumberFormats::Add(const Variant& format) {
  std::u16string text;
  if (!format.isMissing()) {
    try {
      text = automation::toString(format.get());
    } catch (const Error& e) {
      throw automation::ArgumentError{e.code(), 0};
    }
  }
  for (size_t id = 0; id < formats_.size(); ++id)
    if (formats_[id] == text) return int32_t(id);
  return append(std::move(text));
}

void CNumberFormats::Remove(const Variant& index) {
  int32_t id = resolve(index);
  if (id < 0) return;
  formats_.erase(formats_.begin() + id);
  defined_.erase(defined_.begin() + id);
}

IUnknown* CNumberFormats::_NewEnum() {
  enum_.setCursor(0);
  return &enum_;
}

std::u16string_view CNumberFormats::at(size_t id) const {
  return id < formats_.size() ? std::u16string_view(formats_[id]) : std::u16string_view();
}

int32_t CNumberFormats::append(std::u16string format) {
  formats_.push_back(std::move(format));
  defined_.push_back(true);
  return int32_t(formats_.size() - 1);
}

void CNumberFormats::setById(size_t id, std::u16string format) {
  if (id >= formats_.size()) {
    formats_.resize(id + 1);
    defined_.resize(id + 1);
  }
  formats_[id] = std::move(format);
  defined_[id] = true;
}

std::u16string_view CNumberFormats::defaultFormat(size_t id) {
  return id < std::size(kBuiltIn) ? kBuiltIn[id] : std::u16string_view();
}

void CNumberFormats::loadDefaults() {
  formats_.assign(std::begin(kBuiltIn), std::end(kBuiltIn));
  formats_.resize(kDefaultCount);
  defined_.assign(kDefaultCount, true);
}

void CNumberFormats::loadAssumedDefaults() {
  loadDefaults();
  defined_.assign(kDefaultCount, false);
}

bool CNumberFormats::isKnownToEveryReader(size_t id) {
  return !readerAssumed(id).empty();
}

std::u16string_view CNumberFormats::readerAssumed(size_t id) {
  // The strings of the ids every reader knows without a FORMAT record, as readers
  // outside any locale (xlrd, POI) name them.
  static constexpr std::u16string_view kAssumed[] = {u"General",
                                                     u"0",
                                                     u"0.00",
                                                     u"#,##0",
                                                     u"#,##0.00",
                                                     u"",
                                                     u"",
                                                     u"",
                                                     u"",
                                                     u"0%",
                                                     u"0.00%",
                                                     u"0.00E+00",
                                                     u"# ?/?",
                                                     u"# ?\?/??",
                                                     u"m/d/yy",
                                                     u"d-mmm-yy",
                                                     u"d-mmm",
                                                     u"mmm-yy",
                                                     u"h:mm AM/PM",
                                                     u"h:mm:ss AM/PM",
                                                     u"h:mm",
                                                     u"h:mm:ss",
                                                     u"m/d/yy h:mm",
                                                     u"",
                                                     u"",
                                                     u"",
                                                     u"",
                                                     u"",
                                                     u"",
                                                     u"",
                                                     u"",
                                                     u"",
                                                     u"",
                                                     u"",
                                                     u"",
                                                     u"",
                                                     u"",
                                                     u"#,##0_);(#,##0)",
                                                     u"#,##0_);[Red](#,##0)",
                                                     u"#,##0.00_);(#,##0.00)",
                                                     u"#,##0.00_);[Red](#,##0.00)",
                                                     u"",
                                                     u"",
                                                     u"",
                                                     u"",
                                                     u"mm:ss",
                                                     u"[h]:mm:ss",
                                                     u"mm:ss.0",
                                                     u"##0.0E+0",
                                                     u"@"};
  static_assert(std::size(kAssumed) == 50);
  return id < std::size(kAssumed) ? kAssumed[id] : std::u16string_view();
}

bool CNumberFormats::needsRecord(size_t id) const {
  if (!isDefined(id) || formats_[id].empty()) return false;
  // A known id needs its record only for a string of another meaning (a BIFF2-BIFF4
  // file's list, whose positions are not these ids); the locale's own form of the
  // built-in string is not one.
  return !isKnownToEveryReader(id) ||
         (formats_[id] != readerAssumed(id) && formats_[id] != defaultFormat(id));
}

Variant CNumberFormats::enumItem(int32_t position) {
  return Variant::fromString(formats_[size_t(position)]);
}

HRESULT CNumberFormats::enumClone(int32_t cursor, IEnumVARIANT** out) {
  Ref<CNumberFormats> copy = make<CNumberFormats>();
  copy->formats_ = formats_;
  copy->enum_.setCursor(cursor);
  *out = &copy->enum_;
  copy.detach();  // the returned enumerator holds the copy's one reference
  return S_OK;
}

const automation::DispatchTable& CNumberFormats::dispatchTable() const {
  using namespace automation;
  using C = CNumberFormats;
  static const DispatchTable table(IID_INumberFormats, u"INumberFormats",
                                   {
                                       readOnly<&C::Item>(DISPID_VALUE, u"Item"),
                                       readOnly<&C::Count>(1, u"Count"),
                                       method<&C::Add>(2, u"Add", 1),
                                       method<&C::Remove>(3, u"Remove"),
                                       method<&C::Clear>(4, u"Clear"),
                                       readOnly<&C::_NewEnum>(DISPID_NEWENUM, u"_NewEnum"),
                                   });
  return table;
}

}  // namespace kelda
