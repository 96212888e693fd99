// make_sample_data: writes realistic Maximus data files for trying out and
// measuring the report programs.
//
//   make_sample_data users          PATH [COUNT]
//   make_sample_data unix-users     PATH [COUNT]
//   make_sample_data callers        PATH [COUNT]
//   make_sample_data listed-callers PATH COUNT USERS
//   make_sample_data add-user      PATH NAME LOCATION ALIAS PASSWORD CALLS LAST FIRST LEVEL
//   make_sample_data add-unix-user PATH NAME LOCATION ALIAS PASSWORD CALLS LAST FIRST LEVEL
//   make_sample_data add-call      PATH NAME LOCATION DATE TIME CALLS
//
// Without COUNT it writes the bundled sample: a few dozen records that also
// show the awkward cases (markup in text, CP437 letters, a name that fills
// its whole field, a user hidden from the user list and a deleted one, a
// caller who is no user). With COUNT it writes that many ordinary records.
// The users come as the BBS's DOS, OS/2 and Windows builds lay them out
// (460-byte records), and the unix- forms write the same users as its Unix
// port does (468-byte records); one user in 50 asked not to be listed, and
// one in 50 is deleted, each with a name and an alias no listed user has
// (in the bundled sample they are drawn as the others are, and none is a
// listed user's). The calls are made by the users that the users form
// writes for the same count, mostly under their names, some under their
// aliases, those of hidden and deleted users included; one call in 20 is
// made by a caller who is no user. listed-callers writes COUNT calls all made
// by the listed users among the first USERS users: quorix-publish shows
// every one of them.
// The add- forms append one record made of the arguments (text as raw bytes,
// numbers as decimal words), with the bytes no listing reads set to 0xEE:
// tools in other languages build their fixtures with them, so the record
// layouts are written down in one place only. The output depends on
// nothing but the arguments.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "record_builder.h"

namespace {

// xorshift64: the same sequence on every machine.
struct Random {
  std::uint64_t state = 0x9E3779B97F4A7C15ull;  // never 0, which xorshift keeps
  std::uint64_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
  int between(int low, int high) {
    return low + static_cast<int>(next() % static_cast<std::uint64_t>(high - low + 1));
  }
  template <typename T>
  const T& pick(const std::vector<T>& items) {
    return items[next() % items.size()];
  }
};

// CP437 letters, in octal so no escape runs into the letter after it:
// \201 u-umlaut, \202 e-acute, \212 e-grave, \224 o-umlaut, \244 n-tilde.
const std::vector<std::string> first_names = {
    "James",  "Mary",   "Robert", "Patricia", "John",    "Jennifer",  "Michael",  "Linda",
    "David",  "Susan",  "Karen",  "Thomas",   "Nancy",   "Daniel",    "Lisa",     "Paul",
    "Sandra", "Steven", "Donna",  "Kevin",    "Jos\202", "J\201rgen", "Ren\202e", "Bj\224rn"};
const std::vector<std::string> last_names = {
    "Smith",  "Johnson",  "Williams",  "Brown",   "Jones",      "Miller",
    "Davis",  "Wilson",   "Anderson",  "Taylor",  "Moore",      "Jackson",
    "Martin", "Thompson", "White",     "Harris",  "Clark",      "Lewis",
    "Walker", "Young",    "M\201ller", "Pe\244a", "Sj\224gren", "Lef\212bvre"};
const std::vector<std::string> places = {"Portland, OR",      "Austin, TX",
                                         "Columbus, OH",      "Raleigh, NC",
                                         "Toronto, ON",       "Montr\202al, QC",
                                         "Vancouver, BC",     "Leeds, England",
                                         "Glasgow, Scotland", "Z\201rich, Switzerland",
                                         "K\224ln, Germany",  "Malm\224, Sweden",
                                         "Melbourne, VIC",    "Auckland, NZ",
                                         "Tucson, AZ",        "Des Moines, IA",
                                         "Boise, ID",         "Albany, NY",
                                         "Sacramento, CA",    "Halifax, NS"};
const std::vector<std::string> handles = {
    "Nightcrawler", "ByteRider", "Phreak",   "ModemMan", "Zmodem Kid", "Lord Baud", "Ansi Queen",
    "Dial Tone",    "Carrier",   "Sysop Jr", "Echomail", "FidoFan",    "Netrunner", "Packet"};
// Names of none of the lists above for the users left out of the larger
// files: their listed users repeat a few hundred names, and quorix-publish
// shows a call under a name a left-out user has too for nobody.
const std::vector<std::string> left_out_first_names = {"Agatha",   "Barnaby", "Cornelius",
                                                       "Delphine", "Ezekiel", "Fenella"};
const std::vector<std::string> left_out_last_names = {"Blackwood", "Crowther",    "Dunmore",
                                                      "Everhart",  "Fairweather", "Grimsby"};
const std::vector<std::string> left_out_handles = {"Ghost Rider", "Vanished", "Incognito",
                                                   "Night Owl"};
// Names of none of the lists above, so no user has them: callers whose
// records were packed away, or who never became users.
const std::vector<std::string> stranger_first_names = {"Walter", "Olga",   "Hiroshi",
                                                       "Fatima", "Pierre", "Ingrid"};
const std::vector<std::string> stranger_last_names = {"Kowalski", "Nakamura", "Okafor",
                                                      "Dubois",   "Rossi",    "Novak"};

std::string person(Random& random) {
  return random.pick(first_names) + " " + random.pick(last_names);
}

std::uint16_t random_date(Random& random, int first_year, int last_year) {
  return sample::pack_date(random.between(first_year, last_year), random.between(1, 12),
                           random.between(1, 28));
}

std::string password(Random& random) {
  std::string text(static_cast<std::size_t>(random.between(6, 15)), 'a');
  for (char& letter : text) letter = static_cast<char>('a' + random.between(0, 25));
  return text;
}

sample::User ordinary_user(Random& random) {
  sample::User user;
  user.name = person(random);
  user.location = random.pick(places);
  user.alias =
      random.between(0, 2) == 0 ? user.name.substr(0, user.name.find(' ')) : random.pick(handles);
  user.password = password(random);
  user.call_count = static_cast<std::uint16_t>(random.between(1, 2500));
  const int first_year = random.between(1990, 2024);
  user.first_call_date = random_date(random, first_year, first_year);
  user.last_call_date = random_date(random, first_year + 1, 2026);
  user.security_level = static_cast<std::uint16_t>(random.pick(std::vector<int>{10, 20, 30, 50}));
  return user;
}

const std::vector<sample::User>& bundled_users() {
  static const std::vector<sample::User> users = {
      {"Mark Hollis", "Portland, OR", "<b>Sysop</b>", "trustno1", 4711,
       sample::pack_date(2026, 12, 12), sample::pack_date(1991, 3, 4), 100},
      {"Bartholomew A Fitzwilliam-Montgomery", "Newcastle upon Tyne, England", "Barty", "hunter2",
       87, sample::pack_date(2025, 1, 30), sample::pack_date(1999, 12, 31), 30},
      {"Ren\202e Lef\212bvre", "Montr\202al, QC", "Tom & Jerry", "cheese", 312,
       sample::pack_date(2000, 1, 15), sample::pack_date(1996, 7, 8), 20},
      {"Guest", "", "", "", 0, 0, 0, 0},
      {"J\201rgen M\201ller", "K\224ln, Germany", "Kraftwerk", "autobahn", 42,
       sample::pack_date(2026, 11, 3), sample::pack_date(1998, 6, 12), 20},
      {"Greta Lindqvist", "Malm\224, Sweden", "Recluse", "alone", 1203,
       sample::pack_date(2026, 12, 10), sample::pack_date(1993, 9, 1), 30,
       layout::user::not_in_user_list},
      {"Nigel Farnsworth", "Leeds, England", "Lurker", "gone4good", 5,
       sample::pack_date(1999, 2, 14), sample::pack_date(1999, 2, 1), 10, 0, layout::user::deleted},
  };
  return users;
}

// splitmix64: a well-mixed, never-zero start for user `index`'s own draws.
std::uint64_t seed_for(std::uint64_t index) {
  std::uint64_t z = index + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return (z ^ (z >> 31)) | 1;
}

// One user in 50 asked not to be listed, and one in 50 is deleted.
constexpr std::size_t left_out_every = 50;
constexpr std::size_t deleted_at = 24;
constexpr std::size_t hidden_at = 49;

bool is_listed(const sample::User& user) {
  return (user.flags & layout::user::not_in_user_list) == 0 &&
         (user.deletion_flags & layout::user::deleted) == 0;
}

// User `index` of the user file: the bundled users first when `bundled`.
// Each ordinary user is drawn from a start of its own, so a call can be
// given any user without making all those before it.
sample::User user_at(std::size_t index, bool bundled) {
  if (bundled && index < bundled_users().size()) return bundled_users()[index];
  Random random{seed_for(index)};
  sample::User user = ordinary_user(random);
  if (index % left_out_every == deleted_at) user.deletion_flags = layout::user::deleted;
  if (index % left_out_every == hidden_at) user.flags = layout::user::not_in_user_list;
  if (!bundled && !is_listed(user)) {
    user.name = random.pick(left_out_first_names) + " " + random.pick(left_out_last_names);
    user.alias = random.between(0, 2) == 0 ? user.name.substr(0, user.name.find(' '))
                                           : random.pick(left_out_handles);
  }
  return user;
}

// The users a callers log's calls are made by: the first `count` of the
// user file, the bundled ones first when `bundled`, or only the listed ones.
struct Callers {
  std::size_t count = 0;
  bool bundled = false;
  bool listed_only = false;
};

sample::Call ordinary_call(Random& random, const Callers& callers, std::uint16_t date,
                           std::uint16_t time) {
  const auto calls = static_cast<std::uint16_t>(random.between(1, 2500));
  if (!callers.listed_only && random.between(0, 19) == 0) {
    return {random.pick(stranger_first_names) + " " + random.pick(stranger_last_names),
            random.pick(places), date, time, calls};
  }
  sample::User user;
  do {
    user = user_at(random.next() % callers.count, callers.bundled);
  } while (callers.listed_only && !is_listed(user));
  const bool by_alias = !user.alias.empty() && random.between(0, 3) == 0;
  return {by_alias ? user.alias : user.name, user.location, date, time, calls};
}

// Calls move forward through the days, at any hour.
struct CallClock {
  int year = 1998, month = 6, day = 12, minutes = 0;
  void advance(Random& random) {
    minutes += random.between(3, 300);
    while (minutes >= 24 * 60) {
      minutes -= 24 * 60;
      if (++day > 28) {
        day = 1;
        if (++month > 12) {
          month = 1;
          ++year;
        }
      }
    }
  }
  std::uint16_t date() const { return sample::pack_date(year, month, day); }
  std::uint16_t time(Random& random) const {
    return sample::pack_time(minutes / 60, minutes % 60, random.between(0, 59));
  }
};

std::vector<sample::Call> bundled_calls() {
  return {
      {"Mark Hollis", "Portland, OR", sample::pack_date(1998, 6, 11), sample::pack_time(13, 55, 54),
       4711},
      {"<script>alert(1)</script>", "Nowhere & Everywhere", sample::pack_date(1998, 6, 11),
       sample::pack_time(23, 59, 58), 1},
      {"J\201rgen M\201ller", "K\224ln, Germany", sample::pack_date(1998, 6, 12),
       sample::pack_time(0, 0, 0), 42},
      {"Recluse", "Malm\224, Sweden", sample::pack_date(1998, 6, 12), sample::pack_time(0, 42, 10),
       1203},
      {"Nigel Farnsworth", "Leeds, England", sample::pack_date(1998, 6, 12),
       sample::pack_time(1, 5, 0), 5},
  };
}

// Writes records in slices, so that memory stays small for large files.
struct RecordWriter {
  std::FILE* out = nullptr;
  std::string bytes;
  bool ok = true;

  template <std::size_t Size>
  void add(const std::array<unsigned char, Size>& record) {
    sample::append_record(bytes, record);
    if (bytes.size() >= (1u << 20)) flush();
  }
  void flush() {
    ok = ok && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    bytes.clear();
  }
};

constexpr std::size_t bundled_count = 40;

template <const layout::Layout& records>
void write_users(RecordWriter& writer, std::size_t count, bool bundled) {
  for (std::size_t index = 0; index < count; ++index) {
    writer.add(sample::encode_user<records>(user_at(index, bundled)));
  }
}

void write_calls(RecordWriter& writer, std::size_t count, const Callers& callers) {
  Random random;
  CallClock clock;
  std::size_t written = 0;
  if (callers.bundled) {
    for (const auto& call : bundled_calls()) {
      writer.add(sample::encode_call(call));
      ++written;
    }
  }
  for (; written < count; ++written) {
    clock.advance(random);
    const std::uint16_t date = clock.date();
    const std::uint16_t time = clock.time(random);
    writer.add(sample::encode_call(ordinary_call(random, callers, date, time)));
  }
}

std::uint16_t word(const char* text) {
  return static_cast<std::uint16_t>(std::strtoul(text, nullptr, 10));
}

// Appends one record made of the arguments after PATH.
int add_record(int argc, char* argv[]) {
  const bool unix_user = std::strcmp(argv[1], "add-unix-user") == 0;
  const bool user = unix_user || std::strcmp(argv[1], "add-user") == 0;
  if (argc != (user ? 11 : 8)) {
    (void)std::fputs(user ? "usage: make_sample_data add-user|add-unix-user PATH NAME LOCATION "
                            "ALIAS PASSWORD CALLS LAST FIRST LEVEL\n"
                          : "usage: make_sample_data add-call PATH NAME LOCATION DATE TIME CALLS\n",
                     stderr);
    return 2;
  }
  std::string bytes;
  constexpr unsigned char unread = 0xEE;
  if (user) {
    sample::append_user(bytes, unix_user ? layout::user::unix_port : layout::user::packed,
                        {argv[3], argv[4], argv[5], argv[6], word(argv[7]), word(argv[8]),
                         word(argv[9]), word(argv[10])},
                        unread);
  } else {
    sample::append_record(
        bytes, sample::encode_call({argv[3], argv[4], word(argv[5]), word(argv[6]), word(argv[7])},
                                   unread));
  }
  std::FILE* out = std::fopen(argv[2], "ab");
  if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
      std::fclose(out) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc >= 2 &&
      (std::strcmp(argv[1], "add-user") == 0 || std::strcmp(argv[1], "add-unix-user") == 0 ||
       std::strcmp(argv[1], "add-call") == 0)) {
    return add_record(argc, argv);
  }
  const bool users = argc >= 2 && std::strcmp(argv[1], "users") == 0;
  const bool unix_users = argc >= 2 && std::strcmp(argv[1], "unix-users") == 0;
  const bool listed_callers = argc >= 2 && std::strcmp(argv[1], "listed-callers") == 0;
  const bool callers = argc >= 2 && std::strcmp(argv[1], "callers") == 0;
  const bool arguments_fit = listed_callers ? argc == 5 && std::strtoull(argv[4], nullptr, 10) > 0
                                            : argc == 3 || argc == 4;
  if (!(users || unix_users || callers || listed_callers) || !arguments_fit) {
    (void)std::fputs(
        "usage: make_sample_data users|unix-users|callers PATH [COUNT], "
        "listed-callers PATH COUNT USERS (USERS at least 1), or add-user|add-unix-user|add-call\n",
        stderr);
    return 2;
  }
  const bool bundled = argc == 3;
  const std::size_t count = bundled ? bundled_count : std::strtoull(argv[3], nullptr, 10);
  RecordWriter writer;
  writer.out = std::fopen(argv[2], "wb");
  if (writer.out == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  if (users) {
    write_users<layout::user::packed>(writer, count, bundled);
  } else if (unix_users) {
    write_users<layout::user::unix_port>(writer, count, bundled);
  } else if (listed_callers) {
    write_calls(writer, count, {std::strtoull(argv[4], nullptr, 10), false, true});
  } else {
    write_calls(writer, count, {count, bundled, false});
  }
  writer.flush();
  if (std::fclose(writer.out) != 0 || !writer.ok) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
