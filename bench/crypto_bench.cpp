// Encrypted reading: W1 (65,536 x 20 numbers, bench/WORKLOADS of the shared folder) encrypted
// with RC4 CryptoAPI, 128-bit keys, read with its password beside the same stream read in the
// clear; decryption and encryption of the stream alone.
#include <benchmark/benchmark.h>

#include <string>

#include "kelda/biff/crypto/workbook_decryption.h"
#include "kelda/biff/crypto/workbook_encryption.h"
#include "kelda/biff/reader/xls_read.h"
#include "kelda/biff/writer/xls_write.h"
#include "kelda/control/control.h"

namespace {

// Measures what RC4 CryptoAPI encryption adds to reading a workbook. One stream is generated and
// written once, a second is made by encrypting a copy of it, and the benchmarks share both. Two of
// them read the clear and the encrypted stream through the same function; the other two run
// decryption and encryption alone. The same password constant serves for encrypting and for
// reading back.
constexpr std::u16string_view kPassword = u"benchmark";

// W1's workbook stream as our writer writes it.
const std::string& w1Stream() {
  static const std::string stream = [] {
    auto ctl = kelda::make<kelda::CKeldaCtrl>();
    ctl->InitContent();
    kelda::CWorksheet& sheet = ctl->Worksheets()->appendNew(u"W1");
    uint64_t x = 12345;
    for (int r = 0; r < 65536; ++r)
      for (int c = 0; c < 20; ++c) {
        // The fixed seed makes each run measure the same numbers. x stays below 2^31, so the
        // product stays below 2^62 and cannot overflow.
        x = (x * 1103515245 + 12345) % (1u << 31);
        const long m = long(x % 2000001) - 1000000;
        // m runs from -1,000,000 to 1,000,000: an m of 12,345 gives 12345.0 in column 0 and 123.45
        // in column 1. Column 2 scales x itself into -500 up to just under 500.
        const double v = c % 3 == 0   ? double(m)
                         : c % 3 == 1 ? m / 100.0
                                      : x / 2147483648.0 * 1000.0 - 500.0;
        sheet.cells().store().putDouble(uint16_t(r), uint8_t(c), 15, kelda::xlCellTypeFloat, v);
      }
    return kelda::CXLSWrite(ctl->workbook()).buildStream();
  }();
  return stream;
}

const std::string& w1Encrypted() {
  static const std::string stream = [] {
    // A copy, because encryption works in place and the clear stream is still needed.
    std::string s = w1Stream();
    kelda::biff::crypto::encryptWithCryptoApi(s, kelda::biff::crypto::Password(kPassword));
    return s;
  }();
  return stream;
}

void read(benchmark::State& state, const std::string& bytes, bool withPassword) {
  kelda::CXLSStream stream;
  stream.openBytes(bytes);
  const kelda::biff::crypto::Password password(kPassword);
  for (auto _ : state) {
    auto ctl = kelda::make<kelda::CKeldaCtrl>();
    kelda::biff::CXLSRead reader(ctl->workbook());
    auto r = reader.readStream(stream, withPassword ? &password : nullptr);
    // A failed read ends the run with an error, so it can't pass for a fast one.
    if (!r) state.SkipWithError(r.message.c_str());
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(int64_t(state.iterations() * bytes.size()));
}

void BM_ReadW1Clear(benchmark::State& state) {
  read(state, w1Stream(), false);
}
BENCHMARK(BM_ReadW1Clear)->Unit(benchmark::kMillisecond);

void BM_ReadW1Rc4CryptoApi(benchmark::State& state) {
  read(state, w1Encrypted(), true);
}
BENCHMARK(BM_ReadW1Rc4CryptoApi)->Unit(benchmark::kMillisecond);

void BM_DecryptW1Rc4CryptoApi(benchmark::State& state) {
  const std::string& bytes = w1Encrypted();
  const kelda::biff::crypto::Password password(kPassword);
  for (auto _ : state) {
    auto d = kelda::biff::crypto::decryptWorkbook(bytes, 6, &password);
    benchmark::DoNotOptimize(d.plain.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecryptW1Rc4CryptoApi)->Unit(benchmark::kMillisecond);

void BM_EncryptW1Rc4CryptoApi(benchmark::State& state) {
  const kelda::biff::crypto::Password password(kPassword);
  for (auto _ : state) {
    // Encryption overwrites its input, so each pass needs a clear copy, made with the clock
    // stopped.
    state.PauseTiming();
    std::string s = w1Stream();
    state.ResumeTiming();
    kelda::biff::crypto::encryptWithCryptoApi(s, password);
    benchmark::DoNotOptimize(s.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations() * w1Stream().size()));
}
BENCHMARK(BM_EncryptW1Rc4CryptoApi)->Unit(benchmark::kMillisecond);

}  // namespace
