/*
 * Runs a named global Lua function through ScriptingEngine and keeps its arguments and results as
 * ScriptValues. The Call overloads fill m_Args and end in Execute, which looks the function up,
 * pushes it and its arguments in order, runs it and pops the results into m_ResultList. Every path
 * through Execute leaves at least one result, and Call relies on that when it returns the front of
 * the list.
 */
#include "Game/Scripting/ScriptCall.h"

#include <string>

#include "Game/Scripting/ScriptingEngine.h"

// A negative count becomes 0, because Execute casts it to size_t, where -1 would ask for an
// enormous list.
ScriptCall::ScriptCall(const char* function, int results)
    : m_Function(function ? function : ""), m_Results(results < 0 ? 0 : results) {}

void ScriptCall::SetArg(int index, const ScriptValue& value) {
  if (index < 0) return;
  if (m_Args.size() < static_cast<size_t>(index) + 1) m_Args.resize(static_cast<size_t>(index) + 1);
  m_Args[static_cast<size_t>(index)] = value;
}

// The reference points into m_ResultList, so it holds only until the next run or the end of this
// object.
const ScriptValue& ScriptCall::Call() {
  Execute();
  return m_ResultList.front();
}

const ScriptValue& ScriptCall::Call(const ScriptValue& a) {
  m_Args.clear();
  m_ResultList.clear();
  SetArg(0, a);
  return Call();
}

const ScriptValue& ScriptCall::Call(const ScriptValue& a, const ScriptValue& b) {
  m_Args.clear();
  m_ResultList.clear();
  // The highest index goes first so that the list is sized once: b makes two places, then a fills
  // the first.
  SetArg(1, b);
  SetArg(0, a);
  return Call();
}

const ScriptValue& ScriptCall::Call(const ScriptValue& a, const ScriptValue& b, const ScriptValue& c) {
  m_Args.clear();
  m_ResultList.clear();
  SetArg(2, c);
  SetArg(1, b);
  SetArg(0, a);
  return Call();
}

const ScriptValue& ScriptCall::Call(const ScriptValue& a, const ScriptValue& b, const ScriptValue& c,
                                    const ScriptValue& d) {
  m_Args.clear();
  m_ResultList.clear();
  SetArg(3, d);
  SetArg(2, c);
  SetArg(1, b);
  SetArg(0, a);
  return Call();
}

void ScriptCall::Execute() {
  ScriptingEngine* engine = ScriptingEngine::GetInstance();
  // BeginCall keeps this pointer until EndCall, so m_Function must not change while the function
  // runs.
  const char* name = m_Function.GetText() ? m_Function.GetText() : "";
  const bool empty = IsEmpty();
  const bool missing = !empty && !engine->IsFunctionDefined(name);
  if (missing) engine->Log((std::string("WARNING: Couldn't find function: ") + name).c_str());
  const size_t results = static_cast<size_t>(m_Results);
  if (empty || missing) {
    m_ResultList.resize(1);
    if (results == 0) return;
    if (engine->GetDebugLevel() > 0) engine->Log("WARNING: tried to call an empty script functor and get returns");
    m_ResultList.resize(results);
    return;
  }

  // The count announced here must equal the number of pushes below, since EndCall hands it to
  // lua_call.
  engine->BeginCall(name, static_cast<int32_t>(m_Args.size()), m_Results);
  for (const ScriptValue& arg : m_Args) {
    switch (arg.GetType()) {
      case ScriptValue::TYPE_NUMBER: engine->PushNumber(arg.GetNumber()); break;
      case ScriptValue::TYPE_STRING: engine->PushString(arg.GetString()); break;
      case ScriptValue::TYPE_POINTER: engine->PushPointer(arg.GetPointer()); break;
      default: engine->PushString(nullptr); break;  // nil: every position reaches the function
    }
  }
  const int status = engine->EndCall();
  if (results == 0) {
    // One empty result, not one more per run: a slot run every tick must not grow its list.
    m_ResultList.resize(1);
    m_ResultList[0] = ScriptValue();
    return;
  }
  m_ResultList.resize(results);
  if (status != 0) {
    // A failed call left nothing on the stack: the expected results are empty and read as 0.
    for (ScriptValue& value : m_ResultList) value = ScriptValue();
    return;
  }
  // The last result lies on top of the stack, so the list fills backwards: of two results, the
  // first pop gives index 1. Numbers are tested before strings because Lua's string test accepts
  // numbers too.
  for (size_t i = results; i-- > 0;) {
    if (engine->IsTopNumber())
      m_ResultList[i] = ScriptValue(engine->TopToNumber());
    else if (engine->IsTopPointer())
      m_ResultList[i] = ScriptValue(engine->TopToPointer());
    else if (engine->IsTopString())
      m_ResultList[i] = ScriptValue(engine->TopToString());
    else
      m_ResultList[i] = ScriptValue(0.0);
    engine->Pop(1);
  }
}
