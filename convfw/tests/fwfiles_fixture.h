// Test support: small Fernwick data directories written byte by byte from the
// file layouts (never through the record classes), and the standard set of
// contacts, codes, action types and links. Standard C++ only: the program's
// journeys write such directories too.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace FwFixture {

using Bytes = std::vector<unsigned char>;
inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Little-endian byte strings.
struct Out {
  Bytes b;
  Out& u8(unsigned v) { b.push_back(static_cast<unsigned char>(v)); return *this; }
  Out& u16(unsigned v) { return u8(v & 0xFF).u8(v >> 8 & 0xFF); }
  Out& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Out& text(const std::string& s) { b.insert(b.end(), s.begin(), s.end()); return u8(0); }
  Out& raw(const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); return *this; }
};

struct Address { unsigned options, type; std::string address, city, state, zip, note; };
struct Phone { unsigned type; std::string number, note; };
struct Code { unsigned code; std::string note; };
struct File { unsigned type; std::string name, description; unsigned date; };
struct Action { unsigned completed, type, frequency, date, time; std::string user, summary, note; };

struct Arrays {
  std::vector<Address> addresses;
  unsigned addressDefault = 1;
  std::vector<Phone> phones;
  unsigned phoneDefault = 1;
  std::vector<Code> codes;
  std::vector<File> files;
  std::vector<Action> actions;
};

inline Bytes arrays(const Arrays& a) {
  Out o;
  o.u8(static_cast<unsigned>(a.addresses.size())).u8(a.addressDefault);
  for (const Address& x : a.addresses) o.u8(x.options).u8(x.type).text(x.address).text(x.city).text(x.state).text(x.zip).text(x.note);
  o.u8(static_cast<unsigned>(a.phones.size())).u8(a.phoneDefault);
  for (const Phone& x : a.phones) o.u8(x.type).text(x.number).text(x.note);
  o.u8(static_cast<unsigned>(a.codes.size()));
  for (const Code& x : a.codes) o.u16(x.code).text(x.note);
  o.u8(static_cast<unsigned>(a.files.size()));
  for (const File& x : a.files) o.u8(x.type).text(x.name).text(x.description).u16(x.date);
  o.u8(static_cast<unsigned>(a.actions.size()));
  for (const Action& x : a.actions)
    o.u8(x.completed).u16(x.type).u8(x.frequency).u16(x.date).u16(x.time).text(x.user).text(x.summary).text(x.note);
  return o.b;
}

struct Individual {
  std::string id, title, first, middle, last, suffix, informal;
  Arrays a;
  std::string business, department, jobTitle, description;
};
inline Bytes body(const Individual& p) {
  Out o;
  o.text(p.id).text(p.title).text(p.first).text(p.middle).text(p.last).text(p.suffix).text(p.informal);
  o.raw(arrays(p.a)).text(p.business).text(p.department).text(p.jobTitle).text(p.description);
  return o.b;
}
struct Business {
  std::string id, name, description;
  Arrays a;
};
inline Bytes body(const Business& b) {
  Out o;
  o.text(b.id).text(b.name).text(b.description).raw(arrays(b.a));
  return o.b;
}

// A record of contact.db: its slot status and kind, and its body bytes.
struct Contact {
  unsigned status, kind;
  Bytes body;
};

inline void writeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}
inline Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// contact.db: the value 1, then 10-byte slots {status, kind, offset, length};
// contact.dbv: the value 1, then the bodies one after another.
inline void writeContacts(const std::string& dir, const std::vector<Contact>& contacts) {
  Out db, dbv;
  db.u32(1);
  dbv.u32(1);
  for (const Contact& c : contacts) {
    db.u8(c.status).u8(c.kind).u32(c.body.empty() ? 0 : static_cast<uint32_t>(dbv.b.size()))
        .u32(static_cast<uint32_t>(c.body.size()));
    dbv.raw(c.body);
  }
  writeFile(dir + "/contact.db", db.b);
  writeFile(dir + "/contact.dbv", dbv.b);
}

// A fixed-slot table: the value 1, then each record's bytes zero-filled to the slot.
inline void writeFixed(const std::string& path, unsigned slotSize, const std::vector<Bytes>& slots) {
  Out o;
  o.u32(1);
  for (Bytes s : slots) {
    s.resize(slotSize, 0);
    o.raw(s);
  }
  writeFile(path, o.b);
}
inline Bytes named(unsigned flags, const std::string& name, const std::string& description) {
  return Out().u8(flags).text(name).text(description).b;
}
inline Bytes link(unsigned flags, int32_t a, int32_t b, const std::string& textA, const std::string& textB) {
  return Out().u8(flags).u32(static_cast<uint32_t>(a)).u32(static_cast<uint32_t>(b)).text(textA).text(textB).b;
}

// Date codes of the set (their meaning as dates plays no part).
constexpr unsigned kDay1 = 30000, kDay2 = 30010, kDay3 = 30020;

// The standard set.
//  contacts: 1 Jo Smith (two addresses, default 2; a phone of type 10; codes 1
//  and 3; an attached file; three actions; business name Acme Tools),
//  2 the business Acme Tools, 3 John Smyth, 4 deleted, 5 of kind 3,
//  6 an id of 15 and a last name of 100 characters, 7 "1st Choice" (a key name
//  not starting with a letter), 8 Joan Smith.
//  codes: Client, client list, Vendor, Old (deleted), Dormant (inactive), c*x.
//  action types: Call, call back, Meeting, Letter, Visit.
//  links: 1-3, 3-1, 5-5, 2 to -1.
inline std::vector<Contact> standardContacts() {
  Individual jo{"C001", "Mr.", "Jo", "", "Smith", "", "Joey", {}, "Acme Tools", "Sales", "Buyer", "Tools for all"};
  jo.a.addresses = {{2, 1, "12 Main St", "Springfield", "IL", "62701", "front door"},
                    {2, 2, "1 Works Rd\n", "Shelbyville", "IL", "62565", ""}};
  jo.a.addressDefault = 2;
  jo.a.phones = {{1, "555-0100", "evenings"}, {10, "555-0110", ""}, {2, "555-0120", ""}};
  jo.a.codes = {{1, "since 1994"}, {3, ""}};
  jo.a.files = {{2, "Cont1.001", "Contract", kDay1}};
  jo.a.actions = {{1, 1, 1, kDay1, 600, "ann", "Called", ""},
                  {0, 3, 2, kDay2, 700, "bob", "Meet at noon", "bring samples"},
                  {0, 5, 1, kDay3, 1, "ann", "Visit", ""}};
  Business acme{"B001", "Acme Tools", "Hardware", {}};
  acme.a.addresses = {{2, 2, "5 Depot Ave", "Springfield", "IL", "62702", ""}};
  acme.a.phones = {{2, "555-0200", ""}, {5, "555-0201", "fax"}};
  acme.a.codes = {{3, ""}};
  Individual smyth{"C003", "", "John", "Q", "Smyth", "Jr.", "", {}, "", "", "", ""};
  smyth.a.actions = {{0, 2, 1, kDay1, 1, "carl", "Call back", ""}};
  Individual gone{"C004", "", "Old", "", "Gone", "", "", {}, "", "", "", ""};
  Individual odd{"X005", "", "Kim", "", "Oddkind", "", "", {}, "", "", "", ""};
  Individual longOne{"ID-0123456789AB", "", "Maximilian", "", std::string(100, 'L'), "", "", {}, "", "", "", ""};
  Individual first{"C007", "", "", "", "1st Choice", "", "", {}, "", "", "", ""};
  Individual joan{"C008", "", "Joan", "", "Smith", "", "", {}, "", "", "", ""};
  return {{0, 1, body(jo)},   {0, 2, body(acme)},    {0, 1, body(smyth)}, {1, 1, body(gone)},
          {0, 3, body(odd)},  {0, 1, body(longOne)}, {0, 1, body(first)}, {0, 1, body(joan)}};
}

inline void writeStandardSet(const std::string& dir) {
  writeContacts(dir, standardContacts());
  writeFixed(dir + "/code.db", 103,
             {named(0, "Client", "Buys from us"), named(0, "client list", ""), named(0, "Vendor", "Sells to us"),
              named(1, "Old", ""), named(4, "Dormant", ""), named(0, "c*x", "")});
  writeFixed(dir + "/action.db", 103,
             {named(0, "Call", ""), named(0, "call back", ""), named(0, "Meeting", ""), named(0, "Letter", ""),
              named(0, "Visit", "")});
  writeFixed(dir + "/link.db", 116,
             {link(0, 1, 3, "customer", "supplier"), link(0, 3, 1, "friend", "friend"), link(0, 5, 5, "self", "self"),
              link(0, 2, -1, "owner", "owned")});
  std::filesystem::create_directories(dir + "/NOTES");
  std::filesystem::create_directories(dir + "/FILES");
  writeFile(dir + "/NOTES/Cont1.NTE", Out().text("Met at the fair.").b);
  writeFile(dir + "/FILES/Cont1.001", Out().text("contract text").b);
  writeFile(dir + "/fLabel.dbo", Bytes(24, 1));
}

}  // namespace FwFixture
