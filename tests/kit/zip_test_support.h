// A minimal ZIP writer for the tests that read archives: the resources tests and the host's
// threading test.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace DuiLib {
namespace testing_support {

// A minimal ZIP writer (stored or deflate entries, no extras, no comment), enough to build the
// archives these tests read.
struct ZipEntry {
  std::string name;
  std::string data;
  // When false, the data is stored as it is, with method 0 instead of 8.
  bool deflate = true;
};

// ZIP numbers are little-endian, so 0x1234 is written as 34 12. Bits above the low 16 are dropped
// by the casts.
inline void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

inline std::string Deflate(const std::string& data) {
  z_stream z{};
  // Negative window bits give a raw deflate stream without the zlib header and checksum, which is
  // the form ZIP entries hold.
  deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // The bound is the worst-case size for these settings, so a single deflate call with Z_FINISH
  // can complete the stream.
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(&out[0]);
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  // Cuts the buffer from the worst-case size to the bytes really written.
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

inline std::vector<uint8_t> MakeZip(const std::vector<ZipEntry>& entries) {
  // The central directory has to follow all entries, so it grows in its own buffer while the
  // entries are written and is appended at the end.
  std::vector<uint8_t> zip, central;
  for (const ZipEntry& e : entries) {
    const std::string packed = e.deflate ? Deflate(e.data) : e.data;
    // The checksum covers the original data, not the packed bytes.
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
    // Taken before the local header is appended, so it is where this entry starts; its central
    // record stores it.
    const uint32_t offset = static_cast<uint32_t>(zip.size());
    // Local and central headers share most fields in the same order. The central form adds a
    // version field in front and the comment, disk, attribute and offset fields before the name.
    auto header = [&](std::vector<uint8_t>& out, bool isCentral) {
      Put32(out, isCentral ? 0x02014b50 : 0x04034b50);
      if (isCentral) Put16(out, 20);
      Put16(out, 20);                   // version needed
      Put16(out, 0);                    // flags
      Put16(out, e.deflate ? 8 : 0);    // method
      Put16(out, 0);                    // time
      Put16(out, 0x21);                 // date: 1980-01-01
      Put32(out, crc);
      Put32(out, static_cast<uint32_t>(packed.size()));
      Put32(out, static_cast<uint32_t>(e.data.size()));
      Put16(out, static_cast<uint32_t>(e.name.size()));
      Put16(out, 0);                    // extra length
      if (isCentral) {
        Put16(out, 0), Put16(out, 0), Put16(out, 0);  // comment, disk, internal attributes
        Put32(out, 0);                                // external attributes
        Put32(out, offset);
      }
      out.insert(out.end(), e.name.begin(), e.name.end());
    };
    header(zip, false);
    zip.insert(zip.end(), packed.begin(), packed.end());
    header(central, true);
  }
  const uint32_t centralOffset = static_cast<uint32_t>(zip.size());
  zip.insert(zip.end(), central.begin(), central.end());
  // The end record closes the archive, and readers start from it to find the central directory.
  // The entry count appears twice, for this disk and for the whole archive, which are the same
  // here.
  Put32(zip, 0x06054b50);
  Put16(zip, 0), Put16(zip, 0);
  Put16(zip, static_cast<uint32_t>(entries.size())), Put16(zip, static_cast<uint32_t>(entries.size()));
  Put32(zip, static_cast<uint32_t>(central.size()));
  Put32(zip, centralOffset);
  // A comment length of zero makes this the last field of the archive.
  Put16(zip, 0);
  return zip;
}

}  // namespace testing_support
}  // namespace DuiLib
