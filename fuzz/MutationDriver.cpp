// Runs the fuzz target without libFuzzer: every seed as it is, then a seeded loop of mutated
// seeds (bit flips, truncations, splices of two seeds, numbers swapped for awkward ones, bytes
// inserted and removed). Built with the sanitizers, it is the same check libFuzzer makes.
//   save_record_fuzz SEED_FOLDER [ITERATIONS] [RANDOM_SEED]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// Declared with C linkage and libFuzzer's own signature, so the target links unchanged with this
// driver or with libFuzzer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// Callers ignore the result: a failed check in the target aborts the process instead of returning.
int run(const std::string& s) { return LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); }

// Some entries are not numbers at all, so a swap can also change a field's type.
const char* kNumbers[] = {"2.7", "-1", "0", "-0", "4294967296", "1e300", "-1e300", "1e-45", "null", "\"3\"", "true",
                          "9999", "10000", "251", "-251", "60", "59", "18446744073709551615", "[]", "{}", "101", "16"};

// Replaces one randomly picked number with an entry of kNumbers. A number starts only at the
// beginning of the text or right after a colon, comma or opening square bracket, so in {"a":12}
// the 1 is a start and the 2 is not; the scan then takes in 12 whole and may yield {"a":null}.
std::string swapNumber(std::string s, std::mt19937_64& rng) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < s.size(); ++i)
    if ((s[i] == '-' || (s[i] >= '0' && s[i] <= '9')) && (i == 0 || s[i - 1] == ':' || s[i - 1] == ',' || s[i - 1] == '['))
      starts.push_back(i);
  if (starts.empty()) return s;
  std::size_t at = starts[rng() % starts.size()], end = at + 1;
  while (end < s.size() && std::string("0123456789.eE+-").find(s[end]) != std::string::npos) ++end;
  s.replace(at, end - at, kNumbers[rng() % (sizeof kNumbers / sizeof *kNumbers)]);
  return s;
}

std::string mutate(const std::vector<std::string>& seeds, std::mt19937_64& rng) {
  // The seed list must not be empty, or the modulo divides by zero; main checks this beforehand.
  std::string s = seeds[rng() % seeds.size()];
  int steps = 1 + static_cast<int>(rng() % 4);
  for (int k = 0; k < steps; ++k) {
    switch (rng() % 6) {
      case 0:
        if (!s.empty()) s[rng() % s.size()] ^= static_cast<char>(1u << (rng() % 8));
        break;
      case 1:
        // The new length is below the old one: 10 bytes become 0 to 9.
        s.resize(s.empty() ? 0 : rng() % s.size());
        break;
      case 2: {
        const std::string& other = seeds[rng() % seeds.size()];
        std::size_t a = s.empty() ? 0 : rng() % s.size(), b = other.empty() ? 0 : rng() % other.size();
        // Keeps the first a bytes of this text and appends the other seed from byte b to its end.
        s = s.substr(0, a) + other.substr(b);
        break;
      }
      case 3:
        s = swapNumber(s, rng);
        break;
      case 4:
        s.insert(s.empty() ? 0 : rng() % s.size(), 1, static_cast<char>(rng() % 256));
        break;
      default:
        // Asks for 1 to 8 bytes; erase stops at the end of the text if fewer remain.
        if (!s.empty()) s.erase(rng() % s.size(), 1 + rng() % 8);
        break;
    }
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s SEED_FOLDER [ITERATIONS] [RANDOM_SEED]\n", argv[0]);
    return 2;
  }
  long iterations = argc > 2 ? std::atol(argv[2]) : 20000;
  std::uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 7;
  std::vector<std::string> seeds;
  for (auto& e : std::filesystem::directory_iterator(argv[1])) {
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    seeds.push_back(ss.str());
  }
  if (seeds.empty()) {
    std::fprintf(stderr, "no seeds in %s\n", argv[1]);
    return 2;
  }
  for (const std::string& s : seeds) run(s);
  std::mt19937_64 rng(seed);
  for (long i = 0; i < iterations; ++i) run(mutate(seeds, rng));
  // Reached only if no run aborted, so seeing this line means the seeds and mutations got through.
  std::printf("save record fuzz: %zu seeds and %ld mutations read without a fault\n", seeds.size(), iterations);
  return 0;
}
