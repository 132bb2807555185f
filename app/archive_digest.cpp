#include "app/archive_digest.h"

#include <cstdint>
#include <cstring>

#include "sysops/payload.h"

namespace {

constexpr int kDigestResourceId = 106;

struct Expected {
  const wchar_t* type;
  int id;
};
constexpr Expected kArchives[] = {{L"ZIP", 104}, {L"ZIPRES", 105}};

}  // namespace

bool ArchivesIntact(HMODULE module) {
  HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(kDigestResourceId), L"DIGEST");
  HGLOBAL resource = info ? LoadResource(module, info) : nullptr;
  const auto* digest = static_cast<const unsigned char*>(resource ? LockResource(resource) : nullptr);
  if (!digest || SizeofResource(module, info) != sizeof kArchives / sizeof kArchives[0] * 8) return false;
  for (const Expected& archive : kArchives) {
    uint32_t expected[2];
    std::memcpy(expected, digest, sizeof expected);  // little-endian, as this machine
    digest += sizeof expected;
    uint32_t crc = 0, size = 0;
    if (!ResourceCrc32(module, archive.type, archive.id, &crc, &size)) return false;
    if (crc != expected[0] || size != expected[1]) return false;
  }
  return true;
}
