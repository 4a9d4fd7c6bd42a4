// velvane-mimeinfo TYPE OUTPUT: writes the shared-mime-info package that makes every kind of
// the file kind table one MIME type TYPE, with one glob per extension. The build runs it, so
// the installed definition always names exactly the extensions the program itself knows.
//
// Globs are matched without case (shared-mime-info's default), which the game's upper-case
// file names need, as does GetPodFileInfo.

#include <cctype>
#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "pbdf/PodFileInfo.h"

namespace {

// An extension goes into an XML attribute and a glob: a dot and letters or digits only.
void CheckExtension(std::string_view ext) {
    bool plain = ext.size() > 1 && ext[0] == '.';
    for (char c : ext.substr(1)) {
        plain = plain && std::isalnum(static_cast<unsigned char>(c)) != 0;
    }
    if (!plain) {
        throw std::runtime_error("the kind table's extension \"" + std::string(ext) +
                                 "\" does not make a plain glob");
    }
}

std::string MimeInfo(const std::string& type) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!-- Written by velvane-mimeinfo from the file kind table. -->\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"" +
        type +
        "\">\n"
        "    <comment>POD data file</comment>\n"
        "    <acronym>PBDF</acronym>\n"
        "    <expanded-acronym>POD Binary Data File</expanded-acronym>\n";
    // Row 0 is the default row (".*"), not a kind of its own.
    for (size_t row = 1; row < PodFileInfos.size(); ++row) {
        const std::string_view ext = PodFileInfos[row].Ext;
        CheckExtension(ext);
        xml += "    <glob pattern=\"*" + std::string(ext) + "\"/>\n";
    }
    xml += "  </mime-type>\n"
           "</mime-info>\n";
    return xml;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: velvane-mimeinfo TYPE OUTPUT\n");
        return 2;
    }
    try {
        const std::string xml = MimeInfo(argv[1]);
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out << xml;
        out.close();
        if (!out) {
            throw std::runtime_error(std::string("cannot write ") + argv[2]);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velvane-mimeinfo: %s\n", e.what());
        return 1;
    }
    return 0;
}
