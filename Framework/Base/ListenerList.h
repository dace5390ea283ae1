// The listeners one source calls, in the order they were added. The list is fixed once the
// application has started, so calling it allocates nothing; adding a listener twice keeps one.
#pragma once

#include <algorithm>
#include <vector>

template <class Listener>
class ListenerList {
public:
  static void Add(Listener* listener) {
    std::vector<Listener*>& list = List();
    if (listener && std::find(list.begin(), list.end(), listener) == list.end()) list.push_back(listener);
  }
  static void Remove(Listener* listener) {
    std::vector<Listener*>& list = List();
    list.erase(std::remove(list.begin(), list.end(), listener), list.end());
  }

protected:
  template <class Call>
  static void Each(Call call) {
    for (Listener* listener : List()) call(*listener);
  }

private:
  static std::vector<Listener*>& List() {
    static std::vector<Listener*> listeners;
    return listeners;
  }
};
