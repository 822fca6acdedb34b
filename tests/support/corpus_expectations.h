#pragma once
// Corpus files that are refused on purpose, with the reason the stream layer gives: a BOF
// must carry version 0x0500 or 0x0600. Tests that walk the corpus expect exactly these
// refusals, so that a lost check cannot hide and a new refusal is noticed.
#include <map>
#include <string>

namespace kelda::test {

const std::map<std::string, std::string>& refusedCorpusFiles();

// The encrypted corpus files that open: the password of each (from its name or its source's
// tests; empty when the default password opens it).
const std::map<std::string, std::u16string>& corpusPasswords();

// The encrypted corpus files that stay closed, with the reason: their password is unknown.
const std::map<std::string, std::string>& lockedCorpusFiles();

}  // namespace kelda::test
