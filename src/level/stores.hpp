// Typed reads and writes over the host's stores. Every value is text: numbers are decimal
// text, booleans "1" and "0", and lists end every element with a comma. A value that does
// not convert counts as missing and the reader's default holds.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace rg {

// The decimal number a text holds in full ("12", "-3", "2.5"), or none ("", "12a", "x").
std::optional<double> parsenumber(const std::string& text);

std::string readtext(const std::string& store, const std::string& section, const std::string& key,
                     const std::string& def = "");
double readnumber(const std::string& store, const std::string& section, const std::string& key,
                  double def);
int readint(const std::string& store, const std::string& section, const std::string& key, int def);
// Exactly "1" is true and "0" false; anything else gives the default.
bool readbool(const std::string& store, const std::string& section, const std::string& key,
              bool def);
// A comma list split into its fields.
std::vector<std::string> readlist(const std::string& store, const std::string& section,
                                  const std::string& key);

// Decimal text of a number: whole numbers without a fraction.
std::string numbertext(double value);
void storenumber(const std::string& store, const std::string& section, const std::string& key,
                 double value);
void storebool(const std::string& store, const std::string& section, const std::string& key,
               bool value);
// Every element followed by a comma, the last one too.
std::string listtext(const std::vector<std::string>& list);

// Store file paths of the current pack, level and save slot.
std::string packfolder();                            // "Data/Worlds/<pack>/"
std::string levelfilepath(const std::string& level); // pack folder + level + ".ld"
std::string packfilepath();                          // pack folder + "world_data.txt"
std::string savefilepath(int slot);                  // slot 0..2; other values: the shared "qo.qo"
std::string settingsfilepath();

} // namespace rg
