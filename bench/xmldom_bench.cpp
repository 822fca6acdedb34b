// The XML document object at the size of a large export: 65,000 rows of 10 cells, each
// cell a "Cell" with an index and a "Data" child holding a number or a string, about
// 1.37 million elements in all.
#include <benchmark/benchmark.h>

#include "kelda/platform/xmldom/document.h"

namespace {

using kelda::xmldom::Document;
using kelda::xmldom::Name;
using kelda::xmldom::NodeId;

constexpr int kRows = 65000;
constexpr int kColumns = 10;

Document buildSheet() {
  Document doc;
  // Room per row: 1 + 3 * 10 = 31 nodes (the row, ten cells, ten data elements and a text in each)
  // and 2 + 2 * 10 = 22 attributes (two on the row, one on each cell and each data element).
  doc.reserve(size_t(kRows) * (1 + 3 * kColumns), size_t(kRows) * (2 + 2 * kColumns),
              size_t(kRows) * kColumns * 16);
  doc.appendChild(doc.document(), doc.createProcessingInstruction("xml", "version=\"1.0\""));
  // The names used in the loops are made once here and passed as Name values, so no name string is
  // handed over again for each element.
  Name row = doc.name("Row"), cell = doc.name("Cell"), data = doc.name("Data");
  Name index = doc.name("ss:Index"), type = doc.name("ss:Type"), height = doc.name("ss:Height");
  NodeId table = doc.createElement("Table");
  for (int r = 0; r < kRows; ++r) {
    NodeId rowNode = doc.createElement(row);
    doc.setAttribute(rowNode, index, r + 1);
    doc.setAttribute(rowNode, height, 12.75);
    for (int c = 0; c < kColumns; ++c) {
      NodeId cellNode = doc.createElement(cell);
      doc.setAttribute(cellNode, index, c + 1);
      NodeId dataNode = doc.createElement(data);
      // Odd columns hold text and even ones numbers, five of each per row. The ampersand makes the
      // serializers escape a character in each text.
      if (c % 2) {
        doc.setAttribute(dataNode, type, "String");
        doc.setText(dataNode, u"text & more");
      } else {
        doc.setAttribute(dataNode, type, "Number");
        doc.setText(dataNode, r * 0.25 + c);
      }
      doc.appendChild(cellNode, dataNode);
      doc.appendChild(rowNode, cellNode);
    }
    doc.appendChild(table, rowNode);
  }
  // The table goes in after the processing instruction, which XML requires to stand first when it
  // is the declaration.
  doc.appendChild(doc.document(), table);
  return doc;
}

// The document dies at the end of each round, so its destruction is timed along with the build.
void BM_XmlBuild(benchmark::State& state) {
  for (auto _ : state) {
    Document doc = buildSheet();
    benchmark::DoNotOptimize(doc);
  }
  // 21 elements per row, 1,365,000 in all; the single Table element is left out.
  state.SetItemsProcessed(state.iterations() * kRows * (1 + 2 * kColumns));
}
BENCHMARK(BM_XmlBuild)->Unit(benchmark::kMillisecond);

void BM_XmlSerializeUtf8(benchmark::State& state) {
  Document doc = buildSheet();
  // Kept outside the loop because the text is gone after each round, while the byte rate is worked
  // out at the end.
  size_t bytes = 0;
  for (auto _ : state) {
    std::string text = doc.toUtf8();
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(int64_t(state.iterations() * bytes));
  state.SetItemsProcessed(state.iterations() * kRows * (1 + 2 * kColumns));
}
BENCHMARK(BM_XmlSerializeUtf8)->Unit(benchmark::kMillisecond);

// The walk alone: the output buffer is kept from one round to the next, so no fresh
// pages are touched.
void BM_XmlSerializeIntoReusedBuffer(benchmark::State& state) {
  Document doc = buildSheet();
  std::string text;
  for (auto _ : state) {
    text.clear();
    doc.serialize(text);
    benchmark::DoNotOptimize(text.data());
  }
  // Since the buffer is cleared before each round, its final size is the output of one round, not
  // a running total.
  state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
}
BENCHMARK(BM_XmlSerializeIntoReusedBuffer)->Unit(benchmark::kMillisecond);

void BM_XmlSerializeUtf16(benchmark::State& state) {
  Document doc = buildSheet();
  for (auto _ : state) {
    std::u16string text = doc.toUtf16();
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations() * kRows * (1 + 2 * kColumns));
}
BENCHMARK(BM_XmlSerializeUtf16)->Unit(benchmark::kMillisecond);

}  // namespace
