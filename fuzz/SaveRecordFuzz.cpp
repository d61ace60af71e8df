// The save record's two readers against arbitrary bytes. No input may crash them; a record
// either is refused with a reason, or is accepted, and then written again it reads back equal
// and writes the very same text (the writer and the reader agree on every accepted value).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "core/SaveInfo.h"

namespace {

const std::set<std::string>& roster() {
  static const std::set<std::string> r{"Lirette Quenby", "Mirel Castwell", "Ondine Marrow", "Pell Sturrock", "Cassia Wendt",
                                       "Tamsin Leor",    "Wenna Ostrav",   "Velisse Korunda", "Corvin Pumble", "Ilvar Nemby",
                                       "Bodric Tamsk",   "Tharic Venmoor", "Sabeth Lunwick", "Quellor Brackley"};
  return r;
}

SaveInfo::Names names() {
  SaveInfo::Names n;
  n.isRosterName = [](const std::string& s) { return roster().count(s) > 0; };
  n.isPlayable = [](const std::string& s) { return s == "Lirette Quenby" || s == "Mirel Castwell"; };
  n.isAccessory = [](const std::string& s) { return s == "Bow"; };
  n.itemCount = 20;
  return n;
}

[[noreturn]] void fail(const char* what, const std::string& text) {
  std::fprintf(stderr, "save record fuzz: %s\ninput: %.400s\n", what, text.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  static const SaveInfo::Names book = names();
  for (SaveInfo::Reader reader : {SaveInfo::Reader::School, SaveInfo::Reader::Room}) {
    std::string why;
    auto record = SaveInfo::FromJson(text, reader, book, why);
    if (!record) {
      if (why.empty()) fail("a refusal without a reason", text);
      continue;
    }
    auto again = record->ToJson(&why);
    if (!again) fail("an accepted record could not be written again", text);
    std::string why2;
    auto back = SaveInfo::FromJson(*again, reader, book, why2);
    if (!back) fail(("an accepted record, written again, was refused: " + why2).c_str(), text);
    if (!(*back == *record)) fail("an accepted record, written again, read back different", text);
    if (back->ToJson() != again) fail("an accepted record, written twice, gave two texts", text);
  }
  return 0;
}
