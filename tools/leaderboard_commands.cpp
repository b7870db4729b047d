// leaderboard-build: the generated players of the packaged "LeaderboardDB.db", from a seed file of
// names per country and score bands, a random seed and a count.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "command.hpp"
#include "database_output.hpp"
#include "platform/core/atomic_file.hpp"
#include "platform/core/failure.hpp"

namespace roadvex::tools {
namespace {

using nlohmann::json;
using platform::DbValue;
using platform::Failure;

// Counted in bytes, so an accented letter in UTF-8 uses two or more. It bounds each name in the
// seed file; a username joined from two of them can be longer.
constexpr std::size_t kMaxNameBytes = 48;

// The weight is relative to the sum over all countries: weights 3 and 1 give about 75% and 25% of
// the players. Only the native list may be empty.
struct Country {
  std::string code;
  double weight = 1;
  std::vector<std::string> first, last, native;
};

// Share is relative like a country's weight. Shape is the exponent put on a uniform draw: above 1
// crowds scores towards min, below 1 towards max.
struct ScoreBand {
  double share = 0;
  double min = 0, max = 0, shape = 1;
};

// As readSeed returns it, the four lists hold at least one entry each, which Draw::pick and the
// fallbacks to the last country and band rely on.
struct Seed {
  std::vector<std::string> adjectives, nouns;
  std::vector<Country> countries;
  std::vector<ScoreBand> bands;
};

// Draws made by hand from the 64-bit engine, so the output does not depend on how a standard
// library implements its distributions.
class Draw {
 public:
  explicit Draw(std::uint64_t seed) : engine_(seed) {}
  // Dropping 11 of the 64 bits leaves 53, as many as a double holds exactly, so the result lies in
  // [0, 1) and never rounds up to 1.
  double unit() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
  // Gives 0 to n - 1: a unit of 0.75 with n = 6 is 4.5, cut to 4. With n = 0 it returns 0, which
  // is no valid index, so pick needs a non-empty list.
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(unit() * static_cast<double>(n)); }
  template <class T>
  const T& pick(const std::vector<T>& list) { return list[below(list.size())]; }

 private:
  std::mt19937_64 engine_;
};

// A key absent from the seed file arrives here as null, because the callers pass json() as the
// default. Null gives an empty list when the names are optional and throws when they are required.
std::vector<std::string> names(const json& node, const std::string& where, bool required) {
  std::vector<std::string> out;
  if (!node.is_array()) {
    if (required || !node.is_null()) throw Failure("{0} must be a list of names", where);
    return out;
  }
  for (const json& n : node) {
    if (!n.is_string() || n.get<std::string>().empty() || n.get<std::string>().size() > kMaxNameBytes)
      throw Failure("{0}: every name must be a text of 1 to {1} bytes", where, kMaxNameBytes);
    out.push_back(n.get<std::string>());
  }
  if (required && out.empty()) throw Failure("{0} is empty", where);
  return out;
}

// Null fails here too, so a band must state share, min and max, while weight and shape fall back
// to the 1 their callers supply.
double number(const json& node, const std::string& where) {
  if (!node.is_number() || !std::isfinite(node.get<double>())) throw Failure("{0} must be a number", where);
  return node.get<double>();
}

Seed readSeed(const std::string& path) {
  auto text = platform::readWholeFile(path);
  if (!text) throw Failure("cannot read '{0}'", path);
  // With exceptions switched off, a syntax error comes back as a discarded value, so the message
  // below can name the file.
  json doc = json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) throw Failure("'{0}' is not a JSON object", path);
  Seed seed;
  seed.adjectives = names(doc.value("handleAdjectives", json()), "handleAdjectives", true);
  seed.nouns = names(doc.value("handleNouns", json()), "handleNouns", true);
  // value() returns a temporary; binding it to a const reference keeps it alive to the end of the
  // function.
  const json& countries = doc.value("countries", json());
  if (!countries.is_array() || countries.empty()) throw Failure("'{0}': \"countries\" must be a non-empty list", path);
  for (const json& c : countries) {
    Country country;
    country.code = c.value("code", "");
    // The cast matters because islower is undefined for a negative char, which a non-ASCII byte
    // can be.
    if (country.code.size() != 2 || !std::islower(static_cast<unsigned char>(country.code[0])) ||
        !std::islower(static_cast<unsigned char>(country.code[1])))
      throw Failure("'{0}': country code '{1}' is not two lower-case letters", path, country.code);
    const std::string where = "country " + country.code;
    country.weight = number(c.value("weight", json(1)), where + " weight");
    if (country.weight <= 0) throw Failure("{0}: weight must be above 0", where);
    country.first = names(c.value("first", json()), where + " first", true);
    country.last = names(c.value("last", json()), where + " last", true);
    country.native = names(c.value("native", json()), where + " native", false);
    seed.countries.push_back(std::move(country));
  }
  const json& bands = doc.value("scoreBands", json());
  if (!bands.is_array() || bands.empty()) throw Failure("'{0}': \"scoreBands\" must be a non-empty list", path);
  for (const json& b : bands) {
    ScoreBand band{number(b.value("share", json()), "band share"), number(b.value("min", json()), "band min"),
                   number(b.value("max", json()), "band max"), number(b.value("shape", json(1)), "band shape")};
    // The cap of 2e9 keeps every rounded score within a 32-bit int, whose maximum is 2147483647.
    if (band.share <= 0 || band.min < 0 || band.max < band.min || band.max > 2.0e9 || band.shape <= 0)
      throw Failure("'{0}': a score band needs share > 0, 0 <= min <= max <= 2e9 and shape > 0", path);
    seed.bands.push_back(band);
  }
  return seed;
}

// Changes ASCII letters only, whatever the locale, so the bytes of multi-byte UTF-8 characters
// pass through intact.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string twoDigits(Draw& d) {
  const std::size_t n = d.below(100);
  return (n < 10 ? "0" : "") + std::to_string(n);
}

// Each draw advances the shared engine, so adding, removing or moving one changes the players that
// follow for the same seed. Both names are drawn even for the patterns that use neither. Only a
// country with native names can reach the seventh pattern.
std::string username(Draw& d, const Seed& seed, const Country& c) {
  const std::string& first = d.pick(c.first);
  const std::string& last = d.pick(c.last);
  switch (d.below(c.native.empty() ? 6 : 7)) {
    case 0: return first + last;
    case 1: return lower(first) + twoDigits(d);
    case 2: return first + "_" + last.substr(0, 1);
    case 3: return d.pick(seed.adjectives) + d.pick(seed.nouns) + (d.below(2) ? twoDigits(d) : "");
    case 4: return lower(last) + std::to_string(1970 + d.below(40));
    case 5: return first + last.substr(0, 1) + std::to_string(d.below(10));
    default: return d.pick(c.native);
  }
}

// Walks the weights, subtracting each one passed: with weights 3 and 1, an x of 3.5 misses the
// first, becomes 0.5 and lands in the second. The final return catches an x that rounding leaves
// just past the last weight.
const Country& country(Draw& d, const Seed& seed, double totalWeight) {
  double x = d.unit() * totalWeight;
  for (const Country& c : seed.countries) {
    if (x < c.weight) return c;
    x -= c.weight;
  }
  return seed.countries.back();
}

// Picks a band by the same walk, then makes a second draw for the place within it. With min 100,
// max 500 and shape 2, a draw of 0.5 gives 100 + 400 * 0.25 = 200.
int score(Draw& d, const Seed& seed, double totalShare) {
  double x = d.unit() * totalShare;
  const ScoreBand* band = &seed.bands.back();
  for (const ScoreBand& b : seed.bands) {
    if (x < b.share) {
      band = &b;
      break;
    }
    x -= b.share;
  }
  return static_cast<int>(std::lround(band->min + (band->max - band->min) * std::pow(d.unit(), band->shape)));
}

// The whole text must be consumed, so "12x", "+5" and " 5" are refused as well as values outside
// min to max, which are themselves allowed.
long parseCount(const std::string* text, const char* flag, long min, long max) {
  if (!text) throw Failure("{0} is required", flag);
  long v = 0;
  auto [p, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
  if (ec != std::errc{} || p != text->data() + text->size() || v < min || v > max)
    throw Failure("{0} needs a whole number from {1} to {2}, got '{3}'", flag, min, max, *text);
  return v;
}

int run(const std::vector<std::string>& args) {
  auto files = positionalArgs(args, {"--seed", "--count", "--out"});
  const std::string* out = flagValue(args, "--out");
  if (files.size() != 1 || !out) {
    std::cerr << "usage: roadvex-tools leaderboard-build PLAYERS.json --seed N --count N --out LeaderboardDB.db\n";
    return 2;
  }
  // The numbers and the seed file are checked before writeDatabase is called, so a bad input
  // leaves an existing database as it was.
  const auto seedValue = static_cast<std::uint64_t>(parseCount(flagValue(args, "--seed"), "--seed", 0, 2147483647));
  const long count = parseCount(flagValue(args, "--count"), "--count", 1, 1000000);
  const Seed seed = readSeed(files[0]);
  double totalWeight = 0, totalShare = 0;
  for (const Country& c : seed.countries) totalWeight += c.weight;
  for (const ScoreBand& b : seed.bands) totalShare += b.share;

  Draw draw(seedValue);
  std::vector<std::vector<DbValue>> rows;
  // Draws go in a fixed order for each player: country, username, score. The braced list evaluates
  // left to right, and the name is drawn before it.
  for (long id = 1; id <= count; ++id) {
    const Country& c = country(draw, seed, totalWeight);
    std::string name = username(draw, seed, c);
    rows.push_back({static_cast<std::int64_t>(id), std::move(name), c.code, static_cast<std::int64_t>(score(draw, seed, totalShare))});
  }
  writeDatabase(*out, [&](platform::DbConnection& db) {
    db.execute("CREATE TABLE Player (id INTEGER PRIMARY KEY, username TEXT NOT NULL, country TEXT NOT NULL, score INTEGER NOT NULL)");
    db.insertMany("Player", {"id", "username", "country", "score"}, rows);
    // Every board query sorts or counts by score.
    db.execute("CREATE INDEX PlayerScore ON Player (score)");
  });
  std::cout << "{\"players\":" << count << ",\"out\":\"" << *out << "\"}\n";
  return 0;
}

ToolCommand command{"leaderboard-build", "PLAYERS.json --seed N --count N --out LeaderboardDB.db",
                    "generate the packaged leaderboard database of players", run};

}  // namespace
}  // namespace roadvex::tools
