// The steps a whole run of the program writes to its startup log, from the command line to the
// exit, and the check that a log holds them in order.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline std::vector<std::string> StartupSteps(const std::string& commandLine) {
  return {"Quelmarch: Command Line <" + commandLine + ">",
          "Quelmarch: Entry",
          "Quelmarch: Setting up plugins",
          "Quelmarch: Selecting video settings",
          "Quelmarch: Setting resolution",
          "Quelmarch: Checking CPU types",
          "Quelmarch: Initializing Ardune Engine",
          "Quelmarch: Sys.Init",
          "Quelmarch: Launching game",
          "   ORVMain::StartORV Initializing Vorl",
          "ORVMain::StartORV Setting the cursor",
          "ORVMain::StartORV Opening the main menu",
          "ORVMain::StartORV Initializing sys",
          "ORVMain::StartORV Entering main loop",
          "ORVMain::StartORV Exiting main loop",
          "ORVMain::StartORV Closing Game",
          "ORVMain::StartORV Exit",
          "Quelmarch: Game Completed",
          "Quelmarch: Closing Ardune Engine",
          "Quelmarch: Exit"};
}

// Fails at the first text that is missing or stands before the one listed ahead of it.
inline void CheckInOrder(const std::string& log, const std::vector<std::string>& texts) {
  size_t at = 0;
  for (const std::string& text : texts) {
    const size_t found = log.find(text, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << text << "\n" << log;
    at = found + text.size();
  }
}
