#include "kelda/biff/formula/translate.h"

#include <limits>
#include <span>

#include "kelda/biff/formula/decompiler.h"
#include "kelda/biff/formula/token_layout.h"
#include "kelda/biff/formula/workbook_formulas.h"

namespace kelda::biff::formula {

namespace {

constexpr uint32_t kNoToken = std::numeric_limits<uint32_t>::max();
constexpr uint16_t kWholeBook = TranslationTarget::kWholeBook;
constexpr uint16_t kDeletedSheet = TranslationTarget::kDeletedSheet;
// The last row of a whole column up to BIFF7, and in BIFF8.
constexpr uint16_t kLastRowBiff7 = 0x3FFF, kLastRowBiff8 = 0xFFFF;

uint16_t le16(std::span<const uint8_t> b, size_t at) {
  return uint16_t((at < b.size() ? b[at] : 0u) | (at + 1 < b.size() ? b[at + 1] : 0u) << 8);
}

const char* versionName(Dialect d) {
  switch (d) {
    case Dialect::Biff2:
      return "BIFF2";
    case Dialect::Biff3:
      return "BIFF3";
    case Dialect::Biff4:
      return "BIFF4";
    case Dialect::Biff5:
      return "BIFF5/7";
    default:
      return "BIFF8";
  }
}

// A decompiler diagnostic without the byte position, so that equal troubles read alike.
std::string withoutPosition(std::string s) {
  const std::string marker = " at byte ";
  const size_t at = s.find(marker);
  if (at == std::string::npos) return s;
  size_t end = at + marker.size();
  while (end < s.size() && s[end] >= '0' && s[end] <= '9') ++end;
  return s.erase(at, end - at);
}

// A field of the output whose value is a distance to another token, known once every
// token has its new position.
struct Jump {
  enum class Kind : uint8_t {
    If,      // from the end of the ptgAttr to the first token of the false branch
    Goto,    // from the end of the ptgAttr to the end of the closing call, less one
    Choose,  // from the start of the offset table to a token
    Length,  // the size of the subexpression after a ptgMem token
  };
  Kind kind;
  size_t field;   // where the 16-bit value goes in the output
  size_t target;  // the position in the input it leads to
  size_t base;    // the output position it is measured from
};

class Translator {
 public:
  Translator(const FormulaSource& s, const FormulaLinks& l, TranslationTarget& t)
      : source_(s), links_(l), target_(t), dialect_(dialectOf(s.fileFormat)), context_(l) {}

  Translation run() {
    if (source_.kind == FormulaSource::Kind::Table) return {true, {}, {}, {}};
    const std::span<const uint8_t> tokens(source_.tokens);
    const Decompiled read =
        decompile({tokens, source_.extra}, {dialect_, {}, Style::A1, true, -1, false}, context_);
    if (!read.ok) return refused("the tokens cannot be read: " + withoutPosition(read.diagnostic));
    newAt_.assign(tokens.size() + 1, kNoToken);
    out_.reserve(tokens.size() * 2);
    for (size_t at = 0; at < tokens.size();) {
      const size_t size = tokenSize(dialect_, tokens, at);
      newAt_[at] = uint32_t(out_.size());
      if (size == 0) return refused("a token that runs past the end of the tokens");
      if (!token(tokens.subspan(at, size), at)) return refused(why_);
      at += size;
    }
    newAt_[tokens.size()] = uint32_t(out_.size());
    if (!placeJumps()) return refused(why_);
    Translation t;
    t.ok = true;
    t.tokens = std::move(out_);
    if (dialect_ == Dialect::Biff8)
      t.extra = source_.extra;
    else
      t.extra = std::move(extra_);
    return t;
  }

 private:
  Translation refused(const std::string& why) const {
    Translation t;
    t.reason = std::string(versionName(dialect_)) + ": " + why;
    return t;
  }

  bool refuse(const char* why) {
    why_ = why;
    return false;
  }

  void put8(uint8_t v) { out_.push_back(v); }
  void put16(uint16_t v) {
    out_.push_back(uint8_t(v));
    out_.push_back(uint8_t(v >> 8));
  }
  void zeros(size_t n) { out_.insert(out_.end(), n, 0); }
  void copy(std::span<const uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }
  void putText(std::vector<uint8_t>& to, std::u16string_view s, bool wideCount) {
    bool wide = false;
    for (char16_t c : s) wide = wide || c > 0xFF;
    to.push_back(uint8_t(s.size()));
    if (wideCount) to.push_back(uint8_t(s.size() >> 8));
    to.push_back(wide ? 1 : 0);
    for (char16_t c : s) {
      to.push_back(uint8_t(c));
      if (wide) to.push_back(uint8_t(c >> 8));
    }
  }

  // A 16-bit field measured again once every token has its place (BIFF8 keeps its own).
  void jump(Jump::Kind kind, uint16_t value, size_t target, size_t base) {
    if (dialect_ != Dialect::Biff8) jumps_.push_back({kind, out_.size(), target, base});
    put16(value);
  }

  bool placeJumps() {
    for (const Jump& j : jumps_) {
      if (j.target >= newAt_.size() || newAt_[j.target] == kNoToken)
        return refuse(j.kind == Jump::Kind::Length
                          ? "a subexpression length that ends inside a token"
                          : "an IF or CHOOSE jump that lands inside a token");
      const int64_t v =
          int64_t(newAt_[j.target]) - int64_t(j.base) - (j.kind == Jump::Kind::Goto ? 1 : 0);
      if (v < 0 || v > 0xFFFF) return refuse("a jump or subexpression length out of range");
      out_[j.field] = uint8_t(v);
      out_[j.field + 1] = uint8_t(v >> 8);
    }
    return true;
  }

  // One end of a BIFF2-BIFF7 reference (14-bit row with both flags, 8-bit column) as BIFF8
  // row and column fields; a relative row of ptgRefN/ptgAreaN is a 14-bit signed offset.
  void cell(uint16_t rowField, uint8_t col, bool offsets, uint16_t& row, uint16_t& colField) const {
    const bool rowRel = rowField & 0x8000, colRel = rowField & 0x4000;
    const uint16_t r = rowField & 0x3FFF;
    row = offsets && rowRel ? uint16_t(int16_t(int32_t(r & 0x1FFF) - int32_t(r & 0x2000))) : r;
    colField = uint16_t(col | (rowRel ? 0x8000 : 0) | (colRel ? 0x4000 : 0));
  }

  void putCell(std::span<const uint8_t> b, size_t at, bool offsets) {
    uint16_t row, col;
    cell(le16(b, at), b[at + 2], offsets, row, col);
    put16(row);
    put16(col);
  }

  // rowFirst, rowLast, colFirst, colLast; a whole column of the smaller grid stays one.
  void putArea(std::span<const uint8_t> b, size_t at, bool offsets) {
    uint16_t r1, r2, c1, c2;
    const uint16_t f1 = le16(b, at), f2 = le16(b, at + 2);
    cell(f1, b[at + 4], offsets, r1, c1);
    cell(f2, b[at + 5], offsets, r2, c2);
    const bool absolute1 = !offsets || !(f1 & 0x8000), absolute2 = !offsets || !(f2 & 0x8000);
    if (absolute1 && absolute2 && r1 == 0 && r2 == kLastRowBiff7) r2 = kLastRowBiff8;
    put16(r1);
    put16(r2);
    put16(c1);
    put16(c2);
  }

  // The written ixti of a BIFF8 EXTERNSHEET entry of the read file.
  std::optional<uint16_t> sheetsOfXti(uint16_t ixti) {
    if (ixti >= links_.sheetRanges.size() || links_.sheetRanges[ixti].book >= links_.books.size())
      return refuseSheets("an EXTERNSHEET entry the file does not hold");
    const SheetRange& r = links_.sheetRanges[ixti];
    const ExternalBook& book = links_.books[r.book];
    const bool deleted = r.first == kDeletedSheet || r.last == kDeletedSheet;
    switch (book.kind) {
      case ExternalBook::Kind::Self:
        if (deleted) return ownSheets(kDeletedSheet, kDeletedSheet);
        if (r.first == kWholeBook) return ownSheets(kWholeBook, kWholeBook);
        if (r.first >= links_.tabs.size() || r.last >= links_.tabs.size())
          return refuseSheets("a sheet index the file does not hold");
        return ownSheets(r.first, r.last);
      case ExternalBook::Kind::External:
        // A deleted sheet is #REF! in whichever workbook it was.
        if (deleted) return ownSheets(kDeletedSheet, kDeletedSheet);
        if (r.first == kWholeBook) return externalSheets(book.path, {}, {});
        if (r.first >= book.sheets.size() || r.last >= book.sheets.size())
          return refuseSheets("a sheet index the file does not hold");
        return externalSheets(book.path, book.sheets[r.first], book.sheets[r.last]);
      default:
        return refuseSheets("a 3-D reference into an add-in or a link");
    }
  }

  // The written ixti of a BIFF5/BIFF7 3-D reference: a negative EXTERNSHEET index names
  // sheets of this workbook by their tab indexes, a positive one the EXTERNSHEET record.
  // `own` is set when the record names the sheet the formula is on (a plain reference).
  std::optional<uint16_t> sheetsOfExternSheet(int16_t index, uint16_t first, uint16_t last,
                                              bool& own) {
    if (index < 0) {
      if (first == kDeletedSheet || last == kDeletedSheet)
        return ownSheets(kDeletedSheet, kDeletedSheet);
      if (first >= links_.tabs.size() || last >= links_.tabs.size())
        return refuseSheets("a sheet index the file does not hold");
      return ownSheets(first, last);
    }
    if (index == 0 || size_t(index) > links_.externSheets.size())
      return refuseSheets("an EXTERNSHEET record the file does not hold");
    const ExternSheet& e = links_.externSheets[size_t(index) - 1];
    switch (e.kind) {
      case ExternSheet::Kind::External:
        return externalSheets(documentPath(e), e.sheet, e.sheet);
      case ExternSheet::Kind::Sheet:
        for (size_t i = 0; i < links_.tabs.size(); ++i)
          if (links_.tabs[i] == e.sheet) return ownSheets(uint16_t(i), uint16_t(i));
        return refuseSheets("a sheet name the workbook does not hold");
      case ExternSheet::Kind::OwnSheet:
        own = true;
        return 0;
      default:
        return ownSheets(kDeletedSheet, kDeletedSheet);
    }
  }

  std::optional<uint16_t> refuseSheets(const char* why) {
    why_ = why;
    return std::nullopt;
  }
  std::optional<uint16_t> ownSheets(uint16_t first, uint16_t last) {
    auto ixti = target_.ownSheets(first, last);
    if (!ixti) why_ = "a sheet the written workbook does not hold";
    return ixti;
  }
  std::optional<uint16_t> externalSheets(std::u16string_view book, std::u16string_view first,
                                         std::u16string_view last) {
    auto ixti = target_.externalSheets(book, first, last);
    if (!ixti) why_ = "another workbook's sheet the written workbook does not hold";
    return ixti;
  }

  bool reference3d(std::span<const uint8_t> b) {
    const uint8_t id = b[0], base = baseOf(id);
    const bool error = base == ptgRefErr3d || base == ptgAreaErr3d;
    const bool area = base == ptgArea3d || base == ptgAreaErr3d;
    if (dialect_ == Dialect::Biff8) {
      const auto ixti = sheetsOfXti(le16(b, 1));
      if (!ixti) return false;
      put8(id);
      put16(*ixti);
      copy(b.subspan(3));
      return true;
    }
    bool own = false;
    const auto ixti = sheetsOfExternSheet(int16_t(le16(b, 1)), le16(b, 11), le16(b, 13), own);
    if (!ixti) return false;
    if (own) {
      // The sheet the formula is on: the plain token of the same class.
      static constexpr uint8_t plain[] = {ptgRef, ptgArea, ptgRefErr, ptgAreaErr};
      put8(uint8_t((id & 0x60) | (plain[base - ptgRef3d] & 0x1F)));
    } else {
      put8(id);
      put16(*ixti);
    }
    if (error)
      zeros(area ? 8 : 4);
    else if (area)
      putArea(b, 15, false);
    else
      putCell(b, 15, false);
    return true;
  }

  bool attr(std::span<const uint8_t> b, size_t at) {
    const uint8_t bits = b[1];
    const bool narrow = dialect_ == Dialect::Biff2;
    const uint16_t data = narrow ? b[2] : le16(b, 2);
    const size_t end = at + b.size(), head = narrow ? 3 : 4;
    put8(ptgAttr);
    put8(bits);
    if (bits & attrChoose) {
      // The offsets are counted from the start of their table, which follows the head.
      const size_t table = at + head, newTable = out_.size() + 2;
      put16(data);
      for (size_t k = 0; k <= data; ++k)
        jump(Jump::Kind::Choose, le16(b, head + 2 * k), table + le16(b, head + 2 * k), newTable);
    } else if (bits & attrIf) {
      jump(Jump::Kind::If, data, end + data, out_.size() + 2);
    } else if (bits & attrGoto) {
      jump(Jump::Kind::Goto, data, end + data + 1, out_.size() + 2);
    } else {
      put16(data);
    }
    return true;
  }

  // The length field of a ptgMem token: the subexpression after it is `cce` input bytes.
  void memLength(std::span<const uint8_t> b, size_t at, size_t field) {
    const uint16_t cce = le16(b, field);
    jump(Jump::Kind::Length, cce, at + b.size() + cce, out_.size() + 2);
  }

  // The cached ranges of a ptgMemArea: a count, then ranges of 6 bytes (BIFF8: 8).
  bool cachedRanges() {
    const std::span<const uint8_t> x(source_.extra);
    if (x.size() - std::min(extraAt_, x.size()) < 2)
      return refuse("cached ranges that run past the data after the tokens");
    const size_t n = le16(x, extraAt_);
    if ((x.size() - extraAt_ - 2) / 6 < n)
      return refuse("cached ranges that run past the data after the tokens");
    extra_.push_back(uint8_t(n));
    extra_.push_back(uint8_t(n >> 8));
    for (size_t i = 0, at = extraAt_ + 2; i < n; ++i, at += 6)
      for (uint16_t v : {le16(x, at), le16(x, at + 2), uint16_t(x[at + 4]), uint16_t(x[at + 5])}) {
        extra_.push_back(uint8_t(v));
        extra_.push_back(uint8_t(v >> 8));
      }
    extraAt_ += 2 + 6 * n;
    return true;
  }

  // One array constant: counts (columns, 0 meaning 256, and rows) become BIFF8's counts less
  // one; strings (a 1-byte length and 8-bit text) become BIFF8 strings.
  bool arrayConstant() {
    const std::span<const uint8_t> x(source_.extra);
    auto need = [&](size_t n) { return x.size() - std::min(extraAt_, x.size()) >= n; };
    if (!need(3)) return refuse("an array constant that runs past the data after the tokens");
    const size_t cols = x[extraAt_] == 0 ? 256 : x[extraAt_], rows = le16(x, extraAt_ + 1);
    if (rows == 0) return refuse("an array constant without values");
    extra_.push_back(uint8_t(cols - 1));
    extra_.push_back(uint8_t(rows - 1));
    extra_.push_back(uint8_t((rows - 1) >> 8));
    extraAt_ += 3;
    for (size_t v = 0; v < rows * cols; ++v) {
      if (!need(1)) return refuse("an array constant that runs past the data after the tokens");
      const uint8_t kind = x[extraAt_];
      if (kind == 0x02) {
        if (!need(2) || !need(2 + size_t(x[extraAt_ + 1])))
          return refuse("an array constant that runs past the data after the tokens");
        const size_t n = x[extraAt_ + 1];
        extra_.push_back(kind);
        putText(extra_, context_.text8(x.subspan(extraAt_ + 2, n)), true);
        extraAt_ += 2 + n;
        continue;
      }
      if (!need(9)) return refuse("an array constant that runs past the data after the tokens");
      extra_.insert(extra_.end(), x.begin() + ptrdiff_t(extraAt_),
                    x.begin() + ptrdiff_t(extraAt_ + 9));
      extraAt_ += 9;
    }
    return true;
  }

  bool token(std::span<const uint8_t> b, size_t at) {
    const uint8_t id = b[0], base = baseOf(id);
    const bool biff8 = dialect_ == Dialect::Biff8, narrow = dialect_ == Dialect::Biff2;
    switch (base) {
      case ptgAttr:
        return attr(b, at);
      case ptgStr:
        if (biff8) break;
        {
          const std::u16string text = context_.text8(b.subspan(2));
          if (text.size() > 0xFF) return refuse("a string longer than 255 characters");
          put8(id);
          putText(out_, text, false);
        }
        return true;
      case ptgArray:
        put8(id);
        if (biff8) {
          copy(b.subspan(1));
          return true;
        }
        zeros(7);
        return arrayConstant();
      case ptgFunc:
        if (b.size() != 2) break;
        put8(id);
        put16(b[1]);
        return true;
      case ptgFuncVar:
        if (b.size() != 3) break;
        put8(id);
        put8(b[1]);
        put16(b[2]);
        return true;
      case ptgFuncCE:
        // A command equivalent of BIFF2-BIFF3: ptgFuncVar with the command flag.
        put8(uint8_t((id & 0x60) | ptgFuncVar));
        put8(b[1]);
        put16(uint16_t(0x8000 | b[2]));
        return true;
      case ptgName: {
        const auto index = target_.definedName(le16(b, 1));
        if (!index) return refuse("a defined name the written workbook does not hold");
        put8(id);
        put16(*index);
        put16(0);
        return true;
      }
      case ptgNameX: {
        const int32_t ref = biff8 ? int32_t(le16(b, 1)) : int32_t(int16_t(le16(b, 1)));
        const auto name = target_.externalName(ref, le16(b, biff8 ? 3 : 11));
        if (!name) return refuse("an external name the written workbook does not hold");
        put8(id);
        put16(name->first);
        put16(name->second);
        put16(0);
        return true;
      }
      case ptgRef:
      case ptgRefN:
        if (biff8) break;
        put8(id);
        putCell(b, 1, base == ptgRefN);
        return true;
      case ptgArea:
      case ptgAreaN:
        if (biff8) break;
        put8(id);
        putArea(b, 1, base == ptgAreaN);
        return true;
      case ptgRefErr:
      case ptgAreaErr:
        if (biff8) break;
        put8(id);
        zeros(base == ptgRefErr ? 4 : 8);
        return true;
      case ptgMemArea:
      case ptgMemErr:
      case ptgMemNoMem:
        if (narrow) return refuse("a BIFF2 memory token, whose layout is not known");
        put8(id);
        zeros(4);
        memLength(b, at, 5);
        return base != ptgMemArea || biff8 || cachedRanges();
      case ptgMemFunc:
      case ptgMemAreaN:
      case ptgMemNoMemN:
        if (narrow) return refuse("a BIFF2 memory token, whose layout is not known");
        put8(id);
        memLength(b, at, 1);
        return true;
      case ptgRef3d:
      case ptgArea3d:
      case ptgRefErr3d:
      case ptgAreaErr3d:
        return reference3d(b);
      default:
        break;
    }
    // Operators, constants and the tokens whose layout BIFF8 shares.
    copy(b);
    return true;
  }

  const FormulaSource& source_;
  const FormulaLinks& links_;
  TranslationTarget& target_;
  const Dialect dialect_;
  const WorkbookContext context_;
  std::vector<uint8_t> out_, extra_;
  std::vector<uint32_t> newAt_;  // the output position of each input token, by input position
  std::vector<Jump> jumps_;
  size_t extraAt_ = 0;
  const char* why_ = "";
};

}  // namespace

Translation toBiff8(const FormulaSource& source, const FormulaLinks& links,
                    TranslationTarget& target) {
  return Translator(source, links, target).run();
}

}  // namespace kelda::biff::formula
