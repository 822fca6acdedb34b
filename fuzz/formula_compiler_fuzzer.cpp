// Arbitrary UTF-16 text as a formula a host sets on a cell or a defined name: compiled, and
// when it compiles, read back; and as the name of a defined name, checked.
#include <string>

#include "kelda/biff/formula/compiler.h"
#include "kelda/biff/formula/decompiler.h"

namespace {

// Every sheet name resolves to entry 0, every name to name 1.
class AnyBook : public kelda::biff::formula::CompileContext {
 public:
  std::optional<uint16_t> sheetReference(std::u16string_view, std::u16string_view) override {
    return 0;
  }
  std::optional<uint16_t> definedName(std::u16string_view name) override {
    return name.size() % 2 ? std::optional<uint16_t>(1) : std::nullopt;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text(size / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = char16_t(data[2 * i] | data[2 * i + 1] << 8);
  using kelda::biff::formula::Target;
  AnyBook book;
  for (Target target : {Target::Cell, Target::Name}) {
    const kelda::biff::formula::Compiled c = kelda::biff::formula::compile(text, book, target);
    if (!c.ok) continue;
    const auto* t = reinterpret_cast<const uint8_t*>(c.tokens.data());
    const auto* x = reinterpret_cast<const uint8_t*>(c.extra.data());
    kelda::biff::formula::FormulaContext context;
    kelda::biff::formula::decompile({{t, c.tokens.size()}, {x, c.extra.size()}}, {}, context);
  }
  kelda::biff::formula::definedNameProblem(text);
  return 0;
}
