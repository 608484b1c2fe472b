// Runs a function when the scope it guards ends, however it ends: for the
// steps that must follow a call whether or not the call throws. Standard
// library only.
#pragma once

#include <utility>

template <class Function>
class ScopeExit {
 public:
  explicit ScopeExit(Function function) : function_(std::move(function)) {}
  ~ScopeExit() { function_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  Function function_;
};
