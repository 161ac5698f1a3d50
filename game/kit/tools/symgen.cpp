// The guest symbol tables: checks them and turns them into C++, and scans game
// sources for address literals that should be names.
//
//   qv_symgen gen  SECTIONS.def OUT_DIR ROWS.cpp TABLE...
//       checks every table and writes OUT_DIR/sym/<table>.h for each one (the
//       table's folder names it: game/boot/symbols.txt gives sym/boot.h), and
//       ROWS.cpp with every row, for the link-time check of registrations.
//   qv_symgen scan SECTIONS.def STAMP TABLE... -- SOURCE...
//       fails when a game source writes the address of a table row as a
//       literal, or calls a literal address; writes STAMP when all is well.
//       Lines between "symbol-scan: off" and "symbol-scan: on" comments are
//       passed over (a value that only happens to equal an address).
//
// A table is plain text, one symbol a line:
//
//   section boot sym              # the rows below belong to section boot and
//                                 # become constants in namespace sym
//   heap_alloc   0x8001F290 func  # name, address, kind (func or data)
//   game_state   0x801BBBF0 data  state_block   # then any other names
//
// Names are unique in their namespace, and so are addresses; a function row
// lies inside its section. Other names are kept for searching only: code uses
// the first name.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Section {
    std::string name;
    uint32_t ram = 0;
    uint32_t size = 0;
};

struct Row {
    std::string name;
    uint32_t addr = 0;
    bool func = false;
    std::vector<std::string> aliases;
    std::string section;
    std::string ns;
    std::string where;  // file:line
};

struct Table {
    fs::path path;
    std::string stem;  // the table's folder name
    std::vector<std::pair<std::string, std::string>> sections;  // section, namespace
    std::vector<Row> rows;
};

int g_errors = 0;

void error(const std::string& where, const std::string& what) {
    std::fprintf(stderr, "%s: error: %s\n", where.c_str(), what.c_str());
    g_errors++;
}

std::string hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", v);
    return buf;
}

bool parse_hex(const std::string& s, uint32_t& out) {
    if (s.size() < 3 || s.size() > 10 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) return false;
    uint64_t v = 0;
    for (size_t i = 2; i < s.size(); i++) {
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
        v = v * 16 + static_cast<uint64_t>(std::stoi(std::string(1, s[i]), nullptr, 16));
    }
    out = static_cast<uint32_t>(v);
    return true;
}

bool is_identifier(const std::string& s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    }
    return true;
}

bool is_namespace(const std::string& s) {
    if (s.rfind("sym", 0) != 0) return false;
    std::string rest = s.substr(3);
    while (!rest.empty()) {
        if (rest.rfind("::", 0) != 0) return false;
        rest = rest.substr(2);
        const size_t n = rest.find("::");
        if (!is_identifier(rest.substr(0, n))) return false;
        rest = n == std::string::npos ? "" : rest.substr(n);
    }
    return true;
}

// Reads the QV_SECTION rows of the section list.
std::map<std::string, Section> read_sections(const fs::path& path) {
    std::map<std::string, Section> out;
    std::ifstream in(path);
    if (!in) error(path.string(), "cannot read the section list");
    const std::regex re(R"(^QV_SECTION\(\s*\d+\s*,\s*(\w+)\s*,\s*\w+\s*,\s*\w+\s*,\s*(0x[0-9A-Fa-f]+)\s*,\s*(0x[0-9A-Fa-f]+))");
    std::string line;
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_search(line, m, re)) {
            Section s;
            s.name = m[1];
            parse_hex(m[2], s.ram);
            parse_hex(m[3], s.size);
            out[s.name] = s;
        }
    }
    return out;
}

Table read_table(const fs::path& path, const std::map<std::string, Section>& sections) {
    Table t;
    t.path = path;
    t.stem = path.parent_path().filename().string();
    std::ifstream in(path);
    if (!in) {
        error(path.string(), "cannot read the table");
        return t;
    }
    std::string line, section, ns;
    int number = 0;
    while (std::getline(in, line)) {
        number++;
        const std::string where = path.string() + ":" + std::to_string(number);
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        if (w[0] == "section") {
            if (w.size() != 3 || !sections.count(w[1]) || !is_namespace(w[2])) {
                error(where, "expected 'section <known section> sym[::name]'");
                continue;
            }
            section = w[1];
            ns = w[2];
            t.sections.emplace_back(section, ns);
            continue;
        }
        if (section.empty()) {
            error(where, "a symbol before the first 'section' line");
            continue;
        }
        Row r;
        r.where = where;
        r.section = section;
        r.ns = ns;
        if (w.size() < 3 || !is_identifier(w[0]) || !parse_hex(w[1], r.addr) || (w[2] != "func" && w[2] != "data")) {
            error(where, "expected '<name> <0xADDRESS> func|data [other names]'");
            continue;
        }
        r.name = w[0];
        r.func = w[2] == "func";
        for (size_t i = 3; i < w.size(); i++) {
            if (!is_identifier(w[i])) error(where, "other name '" + w[i] + "' is not an identifier");
            r.aliases.push_back(w[i]);
        }
        if (r.func) {
            const Section& s = sections.at(section);
            if (r.addr < s.ram || uint64_t{r.addr} >= uint64_t{s.ram} + s.size) {
                error(where, "function " + r.name + " at " + hex(r.addr) + " lies outside section " + section);
            }
            if (r.addr & 3) error(where, "function " + r.name + " at " + hex(r.addr) + " is not word-aligned");
        }
        t.rows.push_back(r);
    }
    return t;
}

// Names and addresses are unique within a namespace, across every table.
void check_unique(const std::vector<Table>& tables) {
    std::map<std::string, std::map<std::string, const Row*>> names;  // ns -> name -> row
    std::map<std::string, std::map<uint32_t, const Row*>> addrs;     // ns -> address -> row
    for (const auto& t : tables) {
        for (const auto& r : t.rows) {
            for (size_t i = 0; i <= r.aliases.size(); i++) {
                const std::string& n = i == 0 ? r.name : r.aliases[i - 1];
                auto [it, fresh] = names[r.ns].emplace(n, &r);
                if (!fresh) error(r.where, "name " + n + " is already used in " + r.ns + " at " + it->second->where);
            }
            auto [it, fresh] = addrs[r.ns].emplace(r.addr, &r);
            if (!fresh) {
                error(r.where, "address " + hex(r.addr) + " is already " + it->second->name + " at " + it->second->where);
            }
        }
    }
}

void write_if_changed(const fs::path& path, const std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::stringstream old;
        old << in.rdbuf();
        if (old.str() == text) return;
    }
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) error(path.string(), "cannot write");
}

std::string header_for(const Table& t) {
    std::ostringstream o;
    o << "// Generated from " << t.path.filename().string() << " of game/" << t.stem
      << " by qv_symgen: edit the table, not this file.\n#pragma once\n\n#include <cstdint>\n";
    std::string open;
    for (const auto& r : t.rows) {
        if (r.ns != open) {
            if (!open.empty()) o << "}  // namespace " << open << "\n";
            o << "\nnamespace " << r.ns << " {\n";
            open = r.ns;
        }
        o << "inline constexpr uint32_t " << r.name << " = " << hex(r.addr) << ";  // " << (r.func ? "func" : "data")
          << "\n";
    }
    if (!open.empty()) o << "}  // namespace " << open << "\n";
    // The namespace of each section's symbols, for registration tables.
    o << "\nnamespace game::section_symbols {\n";
    for (const auto& [section, ns] : t.sections) o << "namespace " << section << " = ::" << ns << ";\n";
    o << "}  // namespace game::section_symbols\n";
    return o.str();
}

std::string rows_source(const std::vector<Table>& tables) {
    std::ostringstream o;
    o << "// Generated by qv_symgen from the guest symbol tables.\n#include \"game/symbols.h\"\n\nnamespace game {\n\n"
      << "const SymbolRow kSymbolRows[] = {\n";
    size_t n = 0;
    for (const auto& t : tables) {
        for (const auto& r : t.rows) {
            o << "    {\"" << r.section << "\", \"" << r.name << "\", " << hex(r.addr) << ", "
              << (r.func ? "true" : "false") << "},\n";
            n++;
        }
    }
    if (n == 0) o << "    {\"\", \"\", 0, false},\n";
    o << "};\nconst size_t kNumSymbolRows = " << n << ";\n\n}  // namespace game\n";
    return o.str();
}

int gen(int argc, char** argv) {
    if (argc < 6) return 2;
    const auto sections = read_sections(argv[2]);
    const fs::path out_dir = argv[3];
    const fs::path rows = argv[4];
    std::vector<Table> tables;
    std::set<std::string> stems;
    for (int i = 5; i < argc; i++) {
        tables.push_back(read_table(argv[i], sections));
        if (!stems.insert(tables.back().stem).second) error(argv[i], "two tables in folders named " + tables.back().stem);
    }
    check_unique(tables);
    if (g_errors) return 1;
    for (const auto& t : tables) write_if_changed(out_dir / "sym" / (t.stem + ".h"), header_for(t));
    write_if_changed(rows, rows_source(tables));
    return g_errors ? 1 : 0;
}

// Literal addresses in game sources: a table row's address written as a number
// (use its name), or a literal passed as the address of a call.
int scan(int argc, char** argv) {
    if (argc < 5) return 2;
    const auto sections = read_sections(argv[2]);
    const fs::path stamp = argv[3];
    int i = 4;
    std::map<uint32_t, std::string> known;
    for (; i < argc && std::string(argv[i]) != "--"; i++) {
        Table t = read_table(argv[i], sections);
        for (const auto& r : t.rows) known.emplace(r.addr, r.ns + "::" + r.name);
    }
    if (g_errors) return 1;
    const std::regex literal(R"(\b0[xX]([0-9A-Fa-f]{8})[uUlL]*\b)");
    const std::regex call_literal(R"(\b(call|fake|call_fn)\s*\(\s*(rdram\s*,\s*ctx\s*,\s*)?0[xX][0-9A-Fa-f]+)");
    for (i++; i < argc; i++) {
        std::ifstream in(argv[i]);
        std::string line;
        int number = 0;
        bool off = false;
        while (std::getline(in, line)) {
            number++;
            if (line.find("symbol-scan: off") != std::string::npos) off = true;
            if (line.find("symbol-scan: on") != std::string::npos) off = false;
            if (off) continue;
            const std::string where = std::string(argv[i]) + ":" + std::to_string(number);
            std::string code = line;
            if (const size_t c = code.find("//"); c != std::string::npos) code.resize(c);
            if (std::regex_search(code, call_literal)) error(where, "a call to a literal address: call it by its name");
            for (std::sregex_iterator it(code.begin(), code.end(), literal), end; it != end; ++it) {
                const uint32_t a = static_cast<uint32_t>(std::stoul((*it)[1].str(), nullptr, 16));
                if (auto k = known.find(a); k != known.end()) {
                    error(where, "address " + hex(a) + " is the symbol " + k->second + ": use its name");
                }
            }
        }
    }
    if (g_errors) return 1;
    write_if_changed(stamp, "ok\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    int rc = 2;
    if (mode == "gen") rc = gen(argc, argv);
    if (mode == "scan") rc = scan(argc, argv);
    if (rc == 2) {
        std::fprintf(stderr,
                     "usage: qv_symgen gen SECTIONS OUT_DIR ROWS.cpp TABLE...\n"
                     "       qv_symgen scan SECTIONS STAMP TABLE... -- SOURCE...\n");
    }
    return rc;
}
