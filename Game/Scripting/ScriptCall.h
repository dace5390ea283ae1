// A call of a named Lua function that the game data or a saved game names: an event slot of a
// type, a building or a notice. The slot keeps the name; the Lua host runs it.
#pragma once

#include "Framework/Base/cString.h"

class ScriptCall {
public:
  ScriptCall(const char* function, int results);
  // An event slot: no function until the game data or a saved name sets one.
  ScriptCall() : m_Results(0) {}
  void Call();
  // Runs the function with three numbers as its arguments.
  void Call(double a, double b, double c);
  bool IsEmpty() const { return m_Function.IsEmpty(); }
  const cString& GetFunction() const { return m_Function; }
  void SetFunction(const char* function) { m_Function.Assign(function); }

private:
  cString m_Function;
  [[maybe_unused]] int m_Results;  // how many results the Lua host takes back from the call
};
