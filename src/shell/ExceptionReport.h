#pragma once
// Shows a failure that reached the top of an action or event handler in the system's
// error box ("KLAIDA"), so that the program goes on. The one place that turns an
// exception into a message for the user.
#include <QString>

#include <exception>

void ShowException(const std::exception& failure);
// What the box would say of a failure told within another message; the store's own words of it
// go to the log as the box's would.
QString ReportedText(const std::exception& failure);
QString ReportedText(const std::exception_ptr& failure);
// For a catch (...) with nothing to show but the fact.
void ShowUnknownException();
