#pragma once
// The configuration file "ZELK.CFG": settings kept between runs as tagged chunks.
#include <cstdint>
#include <string>

constexpr uint32_t kConfigMagic = 0x51394728;

void readConfigFile();
int writeConfigFile();
int16_t configChunkFilter(uint16_t id);
int16_t mapConfigFont(const char *name);
// Where the file is read from and written to: the user's configuration folder;
// the copy in the program's folder serves when the user has none.
std::string configFilePath();
std::string defaultConfigFilePath();
