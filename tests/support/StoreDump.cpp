/*
 * Turns a folder of Btrieve files into text that tests can compare, and takes such texts apart
 * again. storeDump() opens each file through a Position and writes one line that starts with the
 * file's name, then indented lines for its stat, records and keys. The functions after it rest on
 * that layout: a line without a leading space begins a new file's section. They split a dump by
 * file, compare sections between dumps, or replace record addresses by ordinals.
 */
#include "support/StoreDump.h"

#include "platform/btrieve/btrieve.h"
#include "support/BtrieveEntry.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

namespace vxtest {
namespace {

using Call = int16_t (*)(uint16_t, void*, void*, uint32_t*, void*, uint8_t, int8_t, void*);
using List = int16_t (*)(const char*, const char*, vxbtrieve_file_info*, uint32_t, uint32_t*, void*);

enum : uint16_t {
    kOpen = 0, kClose = 1, kGetNext = 6, kGetFirst = 12, kStat = 15, kGetPosition = 22, kGetDirect = 23,
    kStepNext = 24, kStepFirst = 33
};

// The dump's own client: it reads only what is committed, whatever the test's clients hold.
uint8_t dumpClient[16] = {'s', 't', 'o', 'r', 'e', 'd', 'u', 'm', 'p', 0, 0, 0, 'V', 'X', 0xD0, 0x4D};

std::string hex(const std::string& aBytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(aBytes.size() * 2);
    // Taken as unsigned, since a negative char would give a negative index into digits.
    for (unsigned char c : aBytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// One open file. pb_ is the position block handed to every call, and it carries the file's place
// from one call to the next, so each file needs a Position of its own.
class Position {
public:
    ~Position()
    {
        // Only a file that did open is closed.
        if (open_)
            call(kClose, nullptr, 0, nullptr, 0);
    }

    int16_t open(const std::string& aPath, const std::string& aOwner)
    {
        // The owner name goes as data with a closing zero byte; with no owner that byte is all
        // that is sent.
        std::string data = aOwner + '\0';
        std::string key = aPath;
        key.resize(255, '\0');
        uint32_t len = uint32_t(data.size());
        const int16_t st = call_(kOpen, pb_, data.data(), &len, key.data(), 255, -64, dumpClient);
        open_ = st == 0;
        return st;
    }
    // The record an operation answers, into aRecord ("" when it answers a failure).
    int16_t read(uint16_t aOperation, int8_t aKey, std::string& aRecord, uint32_t aAddress = 0)
    {
        aRecord.assign(12287, '\0');  // the longest record a caller reads
        // A read by address takes the address in the first four bytes of the same buffer that the
        // record comes back in.
        if (aOperation == kGetDirect)
            std::memcpy(aRecord.data(), &aAddress, 4);
        std::string key(255, '\0');
        uint32_t len = uint32_t(aRecord.size());
        const int16_t st = call_(aOperation, pb_, aRecord.data(), &len, key.data(), 255, aKey, dumpClient);
        // len goes in as the room in the buffer and comes out as the record's length, so the text
        // is cut to what was really read.
        aRecord.resize(st == 0 ? len : 0);
        return st;
    }
    // Where the file stands now, or 0 when the position cannot be had. It uses a buffer of its own
    // and leaves the caller's record alone.
    uint32_t address()
    {
        std::string buf;
        if (read(kGetPosition, 0, buf) != 0 || buf.size() < 4)
            return 0;
        uint32_t a = 0;
        std::memcpy(&a, buf.data(), 4);
        return a;
    }

private:
    int16_t call(uint16_t aOperation, void* aData, uint32_t aLength, void* aKey, int8_t aKeyNumber)
    {
        char key[255] = {};
        return call_(aOperation, pb_, aData, &aLength, aKey ? aKey : key, 255, aKeyNumber, dumpClient);
    }

    Call call_ = reinterpret_cast<Call>(btrieveEntry("BTRCALLID"));
    uint8_t pb_[128] = {};
    bool open_ = false;
};

}  // namespace

// Failures do not throw: their status goes into the text, so a file that cannot be opened or read
// shows up as a difference between two dumps.
std::string storeDump(const std::string& aFolder, const StoreDumpOptions& aOptions)
{
    const List list = reinterpret_cast<List>(btrieveEntry("vxbtrieve_file_list"));
    std::vector<vxbtrieve_file_info> files(64);
    uint32_t count = 0;
    int16_t st;
    // When the list does not fit, count tells how many files there are and the call is repeated
    // with 16 slots to spare: 100 files against 64 slots lead to 116.
    while ((st = list(aFolder.c_str(), "*", files.data(), uint32_t(files.size()), &count, dumpClient)) ==
           vxbtr::kDataBufferLength)
        files.resize(count + 16);
    if (st)
        return "list " + std::to_string(st) + "\n";
    std::string out;
    std::unique_ptr<Position> held;
    for (uint32_t i = 0; i < count; ++i) {
        const vxbtrieve_file_info& f = files[i];
        const std::string name = f.name;
        out += name + " length " + std::to_string(f.recordLength) + " records " + std::to_string(f.records) +
               " version " + std::to_string(f.version) + " bytes " + std::to_string(f.bytes);
        // Only on request, as the time of change can differ between stores with the same contents.
        if (aOptions.Changed)
            out += " changed " + std::to_string(f.changedMs);
        out += "\n";
        const auto owner = aOptions.Owners.find(name);
        const std::string ownerName = owner == aOptions.Owners.end() ? std::string() : owner->second;
        auto kept = std::make_unique<Position>();
        // The reference stays good after kept is moved into held, because the object itself does
        // not move.
        Position& file = *kept;
        if (const int16_t opened = file.open(aFolder + "/" + name, ownerName)) {
            out += " open " + std::to_string(opened) + "\n";
            continue;
        }
        // The store stays attached to the dump's client while one of its files is open: the
        // last file is let go only once the next one is open, so the store is attached once a
        // dump rather than once a file.
        held = std::move(kept);
        std::string stat;
        if (const int16_t s = file.read(kStat, -1, stat)) {
            out += " stat " + std::to_string(s) + "\n";
            continue;
        }
        out += " stat " + hex(stat) + "\n";
        // Each record read once more directly at its address, once the walk is over: a read by
        // address does not hang on the position before it, so the walk's own position serves.
        std::vector<std::pair<uint32_t, std::string>> walked;
        std::string record, direct;
        int16_t s = file.read(kStepFirst, 0, record);
        // The address is asked for right after each step, while the file still stands on that
        // record.
        for (; s == 0; s = file.read(kStepNext, 0, record))
            walked.emplace_back(file.address(), record);
        for (const auto& [address, stepped] : walked) {
            const int16_t read = file.read(kGetDirect, 0, direct, address);
            out += " " + std::to_string(address) + " " + hex(stepped);
            // The direct read leaves a trace only when it fails or gives other bytes than the walk
            // did.
            if (read)
                out += " direct " + std::to_string(read);
            else if (direct != stepped)
                out += " direct " + hex(direct);
            out += "\n";
        }
        // End of file is how a full walk finishes; any other status means it broke off early and
        // is written out.
        if (s != vxbtr::kEndOfFile)
            out += " step " + std::to_string(s) + "\n";
        // The number of keys is byte 4 of the stat answer, read as unsigned; an answer too short
        // to hold it counts as no keys.
        const int keys = stat.size() > 4 ? static_cast<unsigned char>(stat[4]) : 0;
        for (int k = 0; k < keys; ++k) {
            out += " key" + std::to_string(k) + ":";
            // Each key's line holds the record addresses in that key's order, such as " key0: 12
            // 40".
            int16_t g = file.read(kGetFirst, int8_t(k), record);
            for (; g == 0; g = file.read(kGetNext, int8_t(k), record))
                out += " " + std::to_string(file.address());
            if (g != vxbtr::kEndOfFile)
                out += " status " + std::to_string(g);
            out += "\n";
        }
    }
    return out;
}

// Splits a dump into sections by file name, each with its header line included. A dump that is
// just a failed listing, "list" and a status, comes out as a section named "list".
std::map<std::string, std::string> dumpFiles(const std::string& aDump)
{
    std::map<std::string, std::string> out;
    // Points into the map; a std::map keeps its values in place while others are added.
    std::string* file = nullptr;
    for (std::size_t at = 0; at < aDump.size();) {
        // A last line without a line end runs to the end of the text.
        const std::size_t end = std::min(aDump.find('\n', at), aDump.size());
        const std::string line = aDump.substr(at, end - at);
        if (!line.empty() && line[0] != ' ')
            file = &out[line.substr(0, line.find(' '))];
        if (file)
            *file += line + "\n";
        at = end + 1;
    }
    return out;
}

// Names the files in aNow whose section equals neither the one before nor the one after. With 3
// records before and 5 after, a file holding 4 now is named. Files that aNow lacks are not looked
// at.
std::string filesHalfDone(const std::string& aBefore, const std::string& aNow, const std::string& aAfter)
{
    const std::map<std::string, std::string> before = dumpFiles(aBefore), after = dumpFiles(aAfter);
    const auto same = [](const std::map<std::string, std::string>& aFiles, const std::string& aName,
                         const std::string& aLines) {
        const auto it = aFiles.find(aName);
        return it != aFiles.end() && it->second == aLines;
    };
    std::string out;
    for (const auto& [name, lines] : dumpFiles(aNow))
        if (!same(before, name, lines) && !same(after, name, lines))
            out += name + "\n";
    return out;
}

// Drops from aNow the sections of files that aBefore does not have and that hold no records. A new
// file with records stays, so real changes still show.
std::string withoutMadeFiles(const std::string& aBefore, const std::string& aNow)
{
    const std::map<std::string, std::string> before = dumpFiles(aBefore), now = dumpFiles(aNow);
    std::string out;
    bool kept = true;
    for (std::size_t at = 0; at < aNow.size();) {
        const std::size_t end = std::min(aNow.find('\n', at), aNow.size());
        const std::string line = aNow.substr(at, end - at);
        if (!line.empty() && line[0] != ' ') {
            const std::string name = line.substr(0, line.find(' '));
            // The spaces around the count make this match zero alone: " records 10 " does not
            // contain it.
            kept = before.count(name) || now.at(name).find(" records 0 ") == std::string::npos;
        }
        if (kept)
            out += line + "\n";
        at = end + 1;
    }
    return out;
}

// Makes dumps comparable when equal records lie at different addresses. Records at 40 and 12, in
// that walk order, become 1 and 2, and " key0: 12 40" becomes " key0: 2 1".
std::string withAddressesInOrder(const std::string& aDump)
{
    std::map<std::string, std::string> renumbered;  // a file's addresses, each by its own
    // A word that is no known address comes back unchanged, which also lets the "key0:" label
    // through.
    const auto renumber = [&](const std::string& aAddress) {
        const auto it = renumbered.find(aAddress);
        return it == renumbered.end() ? aAddress : it->second;
    };
    std::string out;
    for (std::size_t at = 0; at < aDump.size();) {
        const std::size_t end = std::min(aDump.find('\n', at), aDump.size());
        std::string line = aDump.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line[0] != ' ') {
            // Addresses count within one file only, so the numbering starts again at each header
            // line.
            renumbered.clear();
        } else if (line.size() > 1 && std::isdigit(static_cast<unsigned char>(line[1]))) {
            const std::size_t space = line.find(' ', 1);
            const std::string address = line.substr(1, space - 1);
            const std::string inOrder = std::to_string(renumbered.size() + 1);
            renumbered.emplace(address, inOrder);
            line = " " + inOrder + line.substr(space);
        } else if (line.rfind(" key", 0) == 0) {
            std::istringstream words(line);
            std::string word, order;
            bool status = false;
            while (words >> word) {
                order += " " + (status ? word : renumber(word));
                // What follows "status" is a code, which must stay as it is even when it equals
                // some record's address.
                status = status || word == "status";
            }
            line = order;
        }
        out += line + "\n";
    }
    return out;
}

}  // namespace vxtest
