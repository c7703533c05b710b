// The texts a result file gives a test, byte for byte as the collector
// reads them, for the tests and the fuzz targets. The texts are written out
// here rather than taken from the program, so a changed text shows as a
// failure.
#ifndef TESTS_SUPPORT_VERDICTS_H_
#define TESTS_SUPPORT_VERDICTS_H_

namespace verdicts {

// The check's verdicts.
inline constexpr char kCorrect[] = "HELYES";
inline constexpr char kWrongAnswer[] = "HIBA: A megold\xE1s hib\xA0s";
inline constexpr char kInvalidStep[] = "HIBA: Hib\xA0s l\x82p\x82s";
inline constexpr char kInvalidOperation[] =
    "HIBA: Hib\xA0s tolat\xA0si m\xFBvelet";
inline constexpr char kOrderError[] = "HIBA: Sorrendi hiba";
inline constexpr char kIncomplete[] = "HIBA: Nem teljes a kimeneti sor";

// What the run frame and the test loop give before any check runs.
inline constexpr char kNoExe[] = "HIBA: nincs EXE \xE1llom\xE1ny!";
inline constexpr char kNoOutput[] = "HIBA: Nincs output \xE1llom\xE1ny";
inline constexpr char kTimeLimit[] = "HIBA: Id\xF5limit t\xFAll\xE9p\xE9s";

}  // namespace verdicts

#endif  // TESTS_SUPPORT_VERDICTS_H_
