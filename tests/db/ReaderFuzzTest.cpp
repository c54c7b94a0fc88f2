// Mutated images of valid files through the opening checks and the record
// commands: each is accepted or refused with a known code, never a crash or
// an access outside a buffer (the library is built with bounds assertions).
#include <cstring>
#include <random>
#include <set>

#include "DbTestSupport.h"
#include "db/DatabaseRegistry.h"

namespace {

using namespace dbtest;

constexpr int kImages = 2500;
constexpr uint32_t kSeed = 0x5EED1234;

class ReaderFuzz : public DatabaseTest {};

// Every code of the table.
bool IsKnownCode(int32_t code) { return code == 0 || (code <= -1 && code >= -80 && code != -77); }

void Mutate(std::vector<uint8_t>& image, std::mt19937& random) {
  const int32_t interesting[] = {0, 1, -1, 2, 4, 7, 8, 12, 13, 17, 72, 100, 266, 1024, 0x10000, 0x10001,
                                 INT32_MAX, INT32_MIN, 0x40000000};
  const int edits = 1 + static_cast<int>(random() % 4);
  for (int e = 0; e < edits; ++e) {
    const size_t metadata = std::min<size_t>(image.size(), 404);
    switch (random() % 6) {
      case 0:  // a random byte of the header or the descriptors
        if (metadata) image[random() % metadata] = static_cast<uint8_t>(random());
        break;
      case 1:
      case 2:  // an interesting int32 at an aligned position of the metadata
        if (metadata >= 4) PutInt32(image, (random() % (metadata / 4)) * 4, interesting[random() % std::size(interesting)]);
        break;
      case 3:  // cut the file
        image.resize(random() % (image.size() + 1));
        break;
      case 4:  // append bytes
        image.resize(image.size() + random() % 600, static_cast<uint8_t>(random()));
        break;
      default:  // a byte anywhere
        if (!image.empty()) image[random() % image.size()] = static_cast<uint8_t>(random());
        break;
    }
  }
}

// A refused open leaves the file as it was; only when the main file passed
// its checks and a companion failed may a writer have corrected the record
// count (offset 16) and cut the file.
bool IsUnchangedOrCorrected(const std::vector<uint8_t>& now, const std::vector<uint8_t>& before, bool mustBeUnchanged) {
  if (mustBeUnchanged) return now == before;
  if (now.size() > before.size()) return false;
  for (size_t i = 0; i < now.size(); ++i) {
    if ((i < 16 || i >= 20) && now[i] != before[i]) return false;
  }
  return true;
}

// Runs the record commands over an accepted database; every code must be known.
void Exercise(bool readOnly, std::set<int32_t>& codes) {
  db::RecordDatabase* database = db::DatabaseRegistry::Instance().Current();
  const int32_t fields = database->FieldCount();
  const int32_t count = db::GetRecordCount();
  codes.insert(db::LastDatabaseError());
  db::GoToFirstRecord();
  for (int32_t r = 0; r < std::min(count, 4); ++r) {
    for (int32_t f = 1; f <= std::min(fields, 8); ++f) {
      db::ReadField(f);
      codes.insert(db::LastDatabaseError());
    }
    db::SkipRecords(1);
    codes.insert(db::LastDatabaseError());
  }
  db::GoToFirstRecord();
  db::FindRecord([&] {
    for (int32_t f = 1; f <= std::min(fields, 8); ++f) {
      db::ReadField(f);
      codes.insert(db::LastDatabaseError());
    }
    return false;
  });
  codes.insert(db::LastDatabaseError());
  if (readOnly) return;
  db::WriteField(1, db::FieldValue::Int(7));
  codes.insert(db::LastDatabaseError());
  db::WriteField(fields, db::FieldValue::Text("fuzz"));
  codes.insert(db::LastDatabaseError());
  db::AppendBlankRecord();
  codes.insert(db::LastDatabaseError());
  db::DeleteRecords([] { return db::ReadField(1).AsInteger() % 2 == 0; });
  codes.insert(db::LastDatabaseError());
  db::PackDatabase();
  codes.insert(db::LastDatabaseError());
}

TEST_F(ReaderFuzz, MutatedImagesAreAcceptedOrRefusedWithKnownCodes) {
  const std::string basePath = folder_.File("fuzzbase.EDB");
  CreateLedgerFile(basePath, 3);
  const std::vector<uint8_t> ledger = ReadWholeFile(basePath);
  ASSERT_TRUE(db::CreateDatabase(basePath, {{"B", 1, 0}, {"S", 2, 0}, {"L", 4, 0}, {"F", 5, 0}, {"Flag", 7, 0}, {"X", 10, 3}}));
  ASSERT_TRUE(db::OpenDatabase(basePath));
  ASSERT_TRUE(db::AppendBlankRecord());
  ASSERT_TRUE(db::WriteField("X", db::FieldValue::Text("abc")));
  db::CloseDatabase();
  const std::vector<uint8_t> small = ReadWholeFile(basePath);

  std::mt19937 random(kSeed);
  const std::string path = folder_.File("fuzz.EDB");
  int accepted = 0;
  std::set<int32_t> openCodes;
  std::set<int32_t> commandCodes;
  for (int i = 0; i < kImages; ++i) {
    std::vector<uint8_t> image = (i % 3 == 0) ? small : ledger;
    Mutate(image, random);
    WriteWholeFile(path, image);
    const bool readOnly = i % 2 == 0;
    db::OpenOptions options;
    options.readOnly = readOnly;
    const bool opened = db::OpenDatabase(path, options);
    const int32_t code = db::LastDatabaseError();
    openCodes.insert(code);
    ASSERT_TRUE(IsKnownCode(code)) << "image " << i << " gave " << code;
    ASSERT_EQ(opened, code == 0);
    if (!opened) {
      ASSERT_TRUE(IsUnchangedOrCorrected(ReadWholeFile(path), image, readOnly || code != -35))
          << "image " << i << " refused with " << code << " but changed";
      continue;
    }
    ++accepted;
    Exercise(readOnly, commandCodes);
    db::CloseDatabase();
    if (readOnly) {
      ASSERT_EQ(ReadWholeFile(path), image) << "image " << i << ": read-only open changed the file";
    }
  }
  for (int32_t code : commandCodes) EXPECT_TRUE(IsKnownCode(code)) << code;
  EXPECT_GT(accepted, kImages / 10) << "the mutations should leave many files readable";
  EXPECT_GT(openCodes.size(), 4u);
}

}  // namespace
