#pragma once
// Shows a failure that reached the top of an action or event handler in the system's
// error box ("KLAIDA"), so that the program goes on. The one place that turns an
// exception into a message for the user.
#include <exception>

void ShowException(const std::exception& failure);
// For a catch (...) with nothing to show but the fact.
void ShowUnknownException();
