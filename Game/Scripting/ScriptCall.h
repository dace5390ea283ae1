// A call of a named Lua function that the game data, a script or a saved game names: an event
// slot of a type, a building or a notice. It keeps its arguments and its last results.
#pragma once

#include <vector>

#include "Framework/Base/cString.h"
#include "Game/Scripting/ScriptValue.h"

class ScriptCall {
public:
  ScriptCall() : m_Results(0) {}
  ScriptCall(const char* function, int results);
  ScriptCall(const ScriptCall& other) = default;
  ScriptCall& operator=(const ScriptCall& other) = default;
  virtual ~ScriptCall() = default;

  bool IsEmpty() const { return m_Function.IsEmpty(); }
  const cString& GetFunction() const { return m_Function; }
  void SetFunction(const char* function) { m_Function.Assign(function); }
  int GetResultCount() const { return m_Results; }

  // Grows the argument list with empty values to index + 1 and sets the value there.
  void SetArg(int index, const ScriptValue& value);
  const std::vector<ScriptValue>& GetArgs() const { return m_Args; }
  // Runs with the arguments as they stand; the first result (the list is never empty after).
  const ScriptValue& Call();
  // Clears both lists, sets these as the arguments and runs.
  const ScriptValue& Call(const ScriptValue& a);
  const ScriptValue& Call(const ScriptValue& a, const ScriptValue& b);
  const ScriptValue& Call(const ScriptValue& a, const ScriptValue& b, const ScriptValue& c);
  const ScriptValue& Call(const ScriptValue& a, const ScriptValue& b, const ScriptValue& c, const ScriptValue& d);
  const std::vector<ScriptValue>& GetResults() const { return m_ResultList; }
  void Execute();

private:
  cString m_Function;
  int m_Results;
  std::vector<ScriptValue> m_Args;
  std::vector<ScriptValue> m_ResultList;
};
