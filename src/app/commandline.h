// The program's command line: the designed "-c" and "-s", the tools for level makers and
// testers, and the usage text; parsed into a record that main acts on.
#pragma once

#include <string>

// What one command line asks for. Parsing never exits; main decides what to do with it.
struct CommandLine
{
    bool ok = true;       // false: a usage error, described by error
    std::string error;    // one line, without the program name or a newline
    bool help = false;    // --help
    bool version = false; // --version
    bool hasConfigFolder = false;
    std::string configFolder; // -c; the last one wins
    bool hasServerAddress = false;
    std::string serverAddress; // -s; the last one wins
    std::string checkLevel;    // --check-level FILE, or empty
    std::string record;        // --record FILE, or empty
    std::string replay;        // --replay FILE, or empty
    bool headless = false;     // --headless (only with --replay)
    std::string level;         // --level FILE: play FILE at once, or empty
    std::string edit;          // --edit FILE: open FILE in the level editor, or empty
};

// Reads argv[1..argc-1]. Options take their value from the next word ("-s" always does, as
// designed, whatever that word is) or, for the long ones, after "=" ("--record=FILE"). An
// unknown option, a stray word, a missing value or a combination that makes no sense gives
// ok = false with the reason. --help and --version win over everything else once the line
// is valid.
CommandLine commandline_Parse(int argc, char** argv);

// The usage text: a synopsis line and one line per option, each ending in a newline.
std::string commandline_Usage();

// Applies "-c" and "-s" as the design has them: a "-c" naming no existing path logs
// "Supplied config directory does not exist." and exits with status 1; otherwise heap copies
// go to mFilesDirOverride and mServerAddressOverride.
void commandline_Apply(const CommandLine& line);
