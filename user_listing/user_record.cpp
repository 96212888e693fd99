// Decoding the user file, field by field from little-endian bytes.
#include "user_record.h"

// Numbers are stored low byte first: 0x34 at 128 and 0x12 at 129 give 0x1234. Text is copied at
// full width, so alias takes bytes 72 to 92.
UserRecord decode_user_record(std::span<const unsigned char, user_record_size> bytes) {
  UserRecord user;
  report::copy_text_field(bytes, 0, user.name);
  report::copy_text_field(bytes, 36, user.location);
  report::copy_text_field(bytes, 72, user.alias);
  user.call_count = report::read_u16_le(bytes, 128);
  user.last_call_date = report::read_u16_le(bytes, 192);
  user.first_call_date = report::read_u16_le(bytes, 240);
  user.security_level = report::read_u16_le(bytes, 404);
  return user;
}

// When no whole record is left, returns false and leaves `user` as it was.
bool read_user_record(report::DataFile& file, UserRecord& user) {
  std::array<unsigned char, user_record_size> bytes{};
  if (!file.read_record(bytes)) return false;
  user = decode_user_record(bytes);
  return true;
}
