/*
 * Converts between calendar parts, OLE Automation day counts and packed DOS date and time fields.
 * DaysFromCivil and CivilFromDays count days from 1 January 1970, and kOleEpoch shifts that count,
 * so an OLE date is a day number plus a fraction of a day. IsValidDateTime guards both directions,
 * and OleDateBytes gives the stored byte form of a result.
 */
#include "utils/Dates.h"

#include <bit>
#include <cmath>

namespace {

constexpr int64_t kMsPerDay = 86400000;

// Days since 1 January 1970 of a date of the proleptic Gregorian calendar.
constexpr int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Counts years from March, so the leap day falls at the end of a year: January and February
    // belong to the year before, and doy 0 is 1 March.
    y -= m <= 2;
    // Rounds the 400-year era down for negative years; each era holds 146097 days, so its start is
    // a fixed multiple.
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, TDateTimeParts& parts) {
    // Moves the count to start at 1 March of year 0, undoing DaysFromCivil's final subtraction.
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    parts.Day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    parts.Month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Gives back the year that January and February were moved out of by the March-based count.
    parts.Year = static_cast<int>(yoe + era * 400 + (parts.Month <= 2));
}

// -25569: 30 December 1899 lies 25569 days before 1 January 1970.
constexpr int64_t kOleEpoch = DaysFromCivil(1899, 12, 30);

int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

} // namespace

bool IsValidDateTime(const TDateTimeParts& p) {
    // Month is checked before DaysInMonth is called, so that table is indexed only with 1 to 12; a
    // second of 60 is refused.
    return p.Year >= 100 && p.Year <= 9999 && p.Month >= 1 && p.Month <= 12 && p.Day >= 1 &&
           p.Day <= DaysInMonth(p.Year, p.Month) && p.Hour >= 0 && p.Hour < 24 && p.Minute >= 0 &&
           p.Minute < 60 && p.Second >= 0 && p.Second < 60;
}

double EncodeOleDate(const TDateTimeParts& p) {
    // 1 January 1900 12:00 gives days 2 and time 0.5, so 2.5.
    int64_t days = DaysFromCivil(p.Year, p.Month, p.Day) - kOleEpoch;
    double time = (p.Hour * 3600 + p.Minute * 60 + p.Second) / 86400.0;
    // Before the epoch the fraction still counts forward from midnight: -1.25 is
    // 29 December 1899 06:00.
    return days >= 0 ? static_cast<double>(days) + time : static_cast<double>(days) - time;
}

bool DecodeOleDate(double date, TDateTimeParts& parts) {
    // The range of the years 100 to 9999.
    if (!(date > -657435.0 && date < 2958466.0))
        return false;
    double whole = std::trunc(date);
    int64_t days = static_cast<int64_t>(whole);
    // The fraction is taken without its sign because before the epoch it also counts forward from
    // midnight of the day that trunc gives.
    int64_t ms = std::llround(std::fabs(date - whole) * kMsPerDay);
    if (ms >= kMsPerDay) {
        // Rounded up to midnight: the next calendar day, also before the epoch.
        ms -= kMsPerDay;
        days += 1;
    }
    CivilFromDays(days + kOleEpoch, parts);
    int64_t seconds = ms / 1000;
    parts.Hour = static_cast<int>(seconds / 3600);
    parts.Minute = static_cast<int>(seconds / 60 % 60);
    parts.Second = static_cast<int>(seconds % 60);
    return IsValidDateTime(parts);
}

bool OleDateToDosDateTime(double date, uint16_t& dosDate, uint16_t& dosTime) {
    TDateTimeParts p;
    if (!DecodeOleDate(date, p) || p.Year < 1980 || p.Year > 2099)
        return false;
    // 1 January 1980 00:00 packs as 0<<9 | 1<<5 | 1 = 33, with time 0; the year takes the top 7
    // bits, the month 4 and the day 5.
    dosDate = static_cast<uint16_t>((p.Year - 1980) << 9 | p.Month << 5 | p.Day);
    dosTime = static_cast<uint16_t>(p.Hour << 11 | p.Minute << 5 | p.Second / 2);
    return true;
}

bool DosDateTimeToOleDate(uint16_t dosDate, uint16_t dosTime, double& date) {
    TDateTimeParts parts;
    // Month 0 or 13 to 15, day 0, hour 24 to 31, minute 60 to 63 and a seconds field of 30 or 31
    // are refused by IsValidDateTime below.
    parts.Year = 1980 + (dosDate >> 9);
    parts.Month = dosDate >> 5 & 15;
    parts.Day = dosDate & 31;
    parts.Hour = dosTime >> 11;
    parts.Minute = dosTime >> 5 & 63;
    parts.Second = (dosTime & 31) * 2;
    if (!IsValidDateTime(parts))
        return false;
    date = EncodeOleDate(parts);
    return true;
}

std::string OleDateBytes(double date) {
    uint64_t bits = std::bit_cast<uint64_t>(date);
    std::string bytes(8, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(bits >> 8 * i & 0xFF);
    return bytes;
}
