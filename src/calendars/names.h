// The constant name tables of the calendar panel. Never changed or freed; the
// panel hands pointers into them to printf. Each table states its index base;
// callers range-check before indexing.
#ifndef ORVO_CALENDARS_NAMES_H_
#define ORVO_CALENDARS_NAMES_H_

#include <cstdint>
#include <iterator>

#include "dates/names.h"

namespace orvo {

inline constexpr const char* EmpireWeekdayNames[] = {
    "Sand Day", "Mud Day",  "Grues Day", "Wands Day",
    "Birthday", "Frob Day", "Star Day"};
static_assert(std::size(EmpireWeekdayNames) == 7);

// Indexed by month - 1.
inline constexpr const char* EmpireMonthNames[] = {
    "Estuary", "Frobuary", "Arch",      "Oracle",  "Mage",      "Jam",
    "Jelly",   "Augur",    "Suspendur", "Ottobur", "Mumberbur", "Dismembur"};
static_assert(std::size(EmpireMonthNames) == 12);

inline constexpr const char* MoonNames[] = {
    "Wolf Moon",  "Ice Moon", "Storm Moon",   "Growing Moon",
    "Hare Moon",  "Mead Moon", "Hay Moon",    "Corn Moon",
    "Harvest Moon", "Blood Moon", "Snow Moon", "Cold Moon"};
static_assert(std::size(MoonNames) == 12);

// Indexed by the Discordian season, 0..4.
inline constexpr const char* DiscordianSeasonNames[] = {
    "Chaos", "Discord", "Confusion", "Bureaucracy", "The Aftermath"};
static_assert(std::size(DiscordianSeasonNames) == 5);

inline constexpr const char* IlluminatiSeasonNames[] = {
    "Verwirrung", "Zweitracht", "Unordnung", "Beamtennherrschaft",
    "Realpolitik"};
static_assert(std::size(IlluminatiSeasonNames) == 5);

// Indexed by the Discordian weekday 1..5; index 0 is never used.
inline constexpr const char* DiscordianWeekdayNames[] = {
    "", "Sweetmorn", "Boomtime", "Pungenday", "Prickle-Prickle",
    "Setting Orange"};
static_assert(std::size(DiscordianWeekdayNames) == 6);

// Indexed by the Goddess Lunar month - 1; the initials run A to Y.
inline constexpr const char* GoddessMonthNames[] = {
    "Artemis",   "Bast",       "Cybele",   "Durga",        "Eris",
    "Freya",     "Gaea",       "Hathor",   "Ix Chel",      "Juno",
    "Kali",      "Luna",       "Maat",     "Nisaba",       "Oya",
    "Persephone", "Quan Yin",  "Rhiannon", "Saraswati",    "Tara",
    "Usha",      "Venus",      "Waka-Hiru-Me", "Xochiquetzal", "Yemaya"};
static_assert(std::size(GoddessMonthNames) == 25);

// Indexed directly by the French Republican month 1..13; 0 is never printed.
inline constexpr const char* FrenchMonthNames[] = {
    "",         "Vendemiaire", "Brumaire", "Frimaire",  "Nivose",
    "Pluviose", "Ventose",     "Germinal", "Floreal",   "Prairial",
    "Messidor", "Thermidor",   "Fructidor", "Extra"};
static_assert(std::size(FrenchMonthNames) == 14);

// Indexed by the moon phase 0..7.
inline constexpr const char* PhaseNames[] = {
    "new",  "waxing crescent", "first quarter", "waxing gibbous",
    "full", "waning gibbous",  "third quarter", "waning crescent"};
static_assert(std::size(PhaseNames) == 8);

inline constexpr const char* OrdinalSuffixes[] = {"th", "st", "nd", "rd"};
static_assert(std::size(OrdinalSuffixes) == 4);

}  // namespace orvo

#endif  // ORVO_CALENDARS_NAMES_H_
