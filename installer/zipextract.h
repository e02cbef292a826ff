#pragma once
// Extraction of the first member of a zip file, stored or deflated, with the
// extended attributes its writer kept in the extra field.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum ZipResult : int16_t {
    kZipOk = 0,            // extracted and checked
    kZipNoMemory = 1,
    kZipCannotOpen = 2,    // the input cannot be examined or opened
    kZipNotZip = 3,        // not a zip file, encrypted, or a method other than stored or deflated
    kZipDamaged = 4,       // header, sizes, deflate data, CRC or attribute block do not hold
    kZipCannotCreate = 5,  // the output cannot be created
    kZipWriteError = 6,
    kZipInputEnded = 7,    // the input ended, or could not be read, before the member did
    kZipAttributes = 8,    // the extended attributes could not be set
};

// Attributes are stored under "user." followed by this prefix and their name.
constexpr const char *kZipAttributePrefix = "zelk.";

// Extracts the first member of `source` under the name `destination`. The
// member is written to a temporary file beside the destination and renamed
// over it only when complete and checked, so a failure leaves an existing
// destination as it was and no new file behind. The destination is read-only
// when the zip file is.
ZipResult unzipMember(const char *source, const char *destination);

// The same reader over bytes in memory: the member's bytes (null: checked and
// dropped) and the attribute list as stored (empty when the member has none).
ZipResult unzipMemberFromMemory(const uint8_t *zip, size_t size, std::vector<uint8_t> *member,
                                std::vector<uint8_t> *attributeList);

// One entry of an attribute list.
struct ZipAttribute {
    uint8_t flags;
    std::string name;
    std::string value;
};
// Splits an attribute list (a 32-bit total length, then entries of next-entry
// offset, flags, name length, value length, name with terminator and value)
// into its entries; false when any count or offset does not fit.
bool zipParseAttributes(const uint8_t *list, size_t size, std::vector<ZipAttribute> *entries);
