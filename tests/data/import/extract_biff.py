#!/usr/bin/env python3
"""Writes the BIFF record stream of an Excel file out of its compound-document
container, so that the Excel importer can read it.

    extract_biff.py BOOK.xls OUT.biff [STREAM]

STREAM defaults to "Book" (Excel 5 and 95), then "Workbook" (Excel 97 on).
Only the standard library is used. Every sector number, count and size from
the file is checked, so a damaged container ends with a message.
"""
import struct
import sys

SIGNATURE = bytes.fromhex("D0CF11E0A1B11AE1")
END_OF_CHAIN = 0xFFFFFFFE
FREE = 0xFFFFFFFF
MAX_REGULAR = 0xFFFFFFFA


class Damaged(Exception):
    pass


class Compound:
    def __init__(self, data):
        if len(data) < 512 or data[:8] != SIGNATURE:
            raise Damaged("not a compound document")
        self.data = data
        (byte_order,) = struct.unpack_from("<H", data, 0x1C)
        if byte_order != 0xFFFE:
            raise Damaged("bad byte-order mark")
        sector_shift, mini_shift = struct.unpack_from("<HH", data, 0x1E)
        if sector_shift not in (9, 12) or mini_shift != 6:
            raise Damaged("bad sector sizes")
        self.sector_size = 1 << sector_shift
        self.mini_size = 1 << mini_shift
        (fat_count, self.dir_start, _, self.mini_cutoff, mini_fat_start, mini_fat_count,
         difat_start, difat_count) = struct.unpack_from("<IIIIIIII", data, 0x2C)

        # The FAT's own sectors: 109 in the header, the rest in DIFAT sectors.
        fat_sectors = list(struct.unpack_from("<109I", data, 0x4C))
        per_sector = self.sector_size // 4
        sector, seen = difat_start, 0
        while sector <= MAX_REGULAR and seen < difat_count:
            words = struct.unpack_from("<%dI" % per_sector, self.sector(sector))
            fat_sectors.extend(words[:-1])
            sector = words[-1]
            seen += 1
        fat_sectors = [s for s in fat_sectors if s <= MAX_REGULAR][:fat_count]
        if len(fat_sectors) != fat_count:
            raise Damaged("FAT sector list too short")
        self.fat = []
        for s in fat_sectors:
            self.fat.extend(struct.unpack_from("<%dI" % per_sector, self.sector(s)))

        self.mini_fat = []
        for s in self.chain(mini_fat_start, self.fat):
            self.mini_fat.extend(struct.unpack_from("<%dI" % per_sector, self.sector(s)))
        if mini_fat_count and not self.mini_fat:
            raise Damaged("mini FAT missing")

        directory = b"".join(self.sector(s) for s in self.chain(self.dir_start, self.fat))
        self.entries = []
        for at in range(0, len(directory) - 127, 128):
            name_bytes, name_len = struct.unpack_from("<64sH", directory, at)
            kind = directory[at + 66]
            start, size = struct.unpack_from("<IQ", directory, at + 0x74)
            if self.sector_size == 512:
                size &= 0xFFFFFFFF  # the high half is not defined in version 3
            if name_len > 64 or name_len % 2:
                raise Damaged("bad directory entry name")
            name = name_bytes[: max(name_len - 2, 0)].decode("utf-16-le", "replace")
            self.entries.append((name, kind, start, size))
        if not self.entries or self.entries[0][1] != 5:
            raise Damaged("no root entry")
        _, _, root_start, root_size = self.entries[0]
        self.mini_stream = self.read(root_start, root_size, self.fat, self.sector_size, self.sector)

    def sector(self, number):
        at = (number + 1) * self.sector_size
        if number > MAX_REGULAR or at + self.sector_size > len(self.data):
            raise Damaged("sector %d outside the file" % number)
        return self.data[at : at + self.sector_size]

    def mini_sector(self, number):
        at = number * self.mini_size
        if at + self.mini_size > len(self.mini_stream):
            raise Damaged("mini sector %d outside the mini stream" % number)
        return self.mini_stream[at : at + self.mini_size]

    @staticmethod
    def chain(start, table):
        sectors, sector = [], start
        while sector != END_OF_CHAIN and sector != FREE:
            if sector >= len(table) or len(sectors) > len(table):
                raise Damaged("broken sector chain")
            sectors.append(sector)
            sector = table[sector]
        return sectors

    def read(self, start, size, table, unit, fetch):
        sectors = self.chain(start, table)
        if len(sectors) * unit < size:
            raise Damaged("stream shorter than its size")
        return b"".join(fetch(s) for s in sectors)[:size]

    def stream(self, name):
        for entry_name, kind, start, size in self.entries:
            if kind == 2 and entry_name == name:
                if size < self.mini_cutoff:
                    return self.read(start, size, self.mini_fat, self.mini_size, self.mini_sector)
                return self.read(start, size, self.fat, self.sector_size, self.sector)
        return None


def main(argv):
    if len(argv) not in (3, 4):
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], "rb") as f:
        data = f.read()
    try:
        book = Compound(data)
        names = [argv[3]] if len(argv) == 4 else ["Book", "Workbook"]
        for name in names:
            stream = book.stream(name)
            if stream is not None:
                break
        else:
            raise Damaged("no stream named " + " or ".join(names))
    except (Damaged, struct.error) as e:
        sys.stderr.write("%s: %s\n" % (argv[1], e))
        return 1
    with open(argv[2], "wb") as f:
        f.write(stream)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
