#pragma once
// What the PostScript device tests share: contexts writing into a scratch
// folder with the shipped prolog and font map, the output split into lines,
// and Ghostscript rendering a file into pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "layer/core/vyrrsrc.h"
#include "layer/graphics/vyrps.h"
#include "layer/graphics/vyrvgc.h"
#include "tests/layer/graphics/test_bitmap_support.h"
#include "tests/support/test_paths.h"

namespace pstest {

using bmptest::alerts;

class PsTest : public bmptest::AlertTest {
protected:
    void SetUp() override {
        AlertTest::SetUp();
        vyrPsSetStartDirectory(testpaths::binDir().c_str());
        vyrFontListFree();
        ASSERT_GT(vyrFontMapRead((testpaths::binDir() + "/PSFMAP.TXT").c_str()), 0);
    }
    void TearDown() override {
        for (VyrVgc *v : contexts_) vyrVgcClose(v);
        contexts_.clear();
        vyrFontListFree();
        vyrPsSetStartDirectory(nullptr);
        AlertTest::TearDown();
    }

    // A device-3 context writing to a new file, as the picture export opens it.
    VyrVgc *open(const std::string &file, int16_t eps = 0, int16_t copies = 1, const char *preview = nullptr,
                 int16_t embed = 0) {
        VyrVgc *v = vyrVgcOpen(kVyrDevPostScript, 0, nullptr, 0);
        EXPECT_NE(v, nullptr);
        if (!v) return nullptr;
        contexts_.push_back(v);
        EXPECT_EQ(vyrPsOpen(v, file.c_str(), eps, copies, preview, embed), 1);
        return v;
    }

    int16_t close(VyrVgc *v) {
        std::erase(contexts_, v);
        return vyrVgcClose(v);
    }

    // The whole output of a page drawn by `draw` after vyrPsBegin.
    std::string page(const std::function<void(VyrVgc *)> &draw, int16_t eps = 0) {
        const std::string file = path("page.ps");
        VyrVgc *v = open(file, eps);
        if (!v) return "";
        EXPECT_EQ(vyrPsBegin(v, nullptr), 1);
        draw(v);
        EXPECT_EQ(close(v), 1);
        return testpaths::readFile(file);
    }

    // Only what the drawing wrote: between the font definitions and the trailer.
    std::string drawn(const std::function<void(VyrVgc *)> &draw) {
        const std::string all = page(draw);
        const std::string from = "/VYRDefFont {/Courier} bind def\r\n";
        const size_t a = all.find(from);
        const size_t b = all.rfind("showpage\r\n");
        if (a == std::string::npos || b == std::string::npos || b < a) return "<no page>";
        return all.substr(a + from.size(), b - a - from.size());
    }

    std::vector<VyrVgc *> contexts_;
};

// Lines of CR LF text; a final line without its end is kept too.
inline std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            out.push_back(text.substr(at));
            break;
        }
        out.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

inline bool hasLine(const std::string &text, const std::string &line) {
    for (const std::string &l : lines(text))
        if (l == line) return true;
    return false;
}

inline VyrRgb4 rgb4(uint32_t c) {
    return VyrRgb4{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c), 0};
}

inline bool haveGhostscript() { return bmptest::haveTool("/usr/bin/gs"); }

// A page rendered by Ghostscript at 72 dots per inch on A4 (595 × 842
// points): one pel per point, rows from the top.
struct Rendered {
    int exitCode = -1;
    std::string said;  // everything Ghostscript printed
    bmptest::Decoded picture;
    // The colour at (x, y) points from the page's lower left corner.
    uint32_t at(int x, int y) const { return picture.at(x, picture.height - 1 - y); }
};

inline Rendered renderWithGs(const std::string &file, const std::string &scratch, bool epsCrop = false,
                             bool quiet = true) {
    Rendered r;
    const std::string ppm = scratch + "/gs-page.ppm";
    const std::string said = scratch + "/gs-said.txt";
    std::remove(ppm.c_str());
    const std::string command = std::string("/usr/bin/gs ") + (quiet ? "-q " : "") +
                                "-dSAFER -dNOPAUSE -dBATCH -sDEVICE=ppmraw -r72 " +
                                (epsCrop ? "-dEPSCrop " : "-sPAPERSIZE=a4 -dFIXEDMEDIA ") + "-sOutputFile='" + ppm + "' '" + file + "' >'" +
                                said + "' 2>&1; echo $? >'" + scratch + "/gs-rc.txt'";
    std::system(command.c_str());
    const std::string rc = testpaths::readFile(scratch + "/gs-rc.txt");
    r.exitCode = rc.empty() ? -1 : std::atoi(rc.c_str());
    r.said = testpaths::readFile(said);
    const std::string bytes = testpaths::readFile(ppm);
    // The header's words, with Ghostscript's comment lines skipped.
    size_t at = 0;
    auto word = [&]() {
        std::string w;
        while (at < bytes.size()) {
            const char c = bytes[at];
            if (c == '#') {
                while (at < bytes.size() && bytes[at] != '\n') ++at;
            } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
                if (!w.empty()) break;
                ++at;
            } else {
                w += c;
                ++at;
            }
        }
        return w;
    };
    const std::string magic = word();
    r.picture.width = std::atoi(word().c_str());
    r.picture.height = std::atoi(word().c_str());
    const int maxValue = std::atoi(word().c_str());
    if (magic != "P6" || maxValue != 255) {
        r.picture = {};
        return r;
    }
    const size_t start = at + 1;
    const size_t n = static_cast<size_t>(r.picture.width) * static_cast<size_t>(r.picture.height);
    if (bytes.size() < start + 3 * n) {
        r.picture = {};
        return r;
    }
    r.picture.rgb.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const auto *p = reinterpret_cast<const uint8_t *>(bytes.data() + start + 3 * i);
        r.picture.rgb[i] = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }
    return r;
}

}  // namespace pstest
