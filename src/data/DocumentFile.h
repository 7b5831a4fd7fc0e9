#pragma once
// The name of every file a print or an export hands to the user: the spool folder, the
// document's own name (its kind and its number or period, as the writer gives them) and the open
// company, so that two different documents never share a file and a second print of one
// document replaces its own. Whatever the texts hold, the name is one file of the spool folder
// (DocumentFileNamePart): a number with "/" makes no sub-folder and nothing climbs out. A name
// too long for the file system keeps its company and ends in a digest of the whole document
// name, so two long names stay apart. Any thread; reads the loaded company.
#include <QString>

// <SpoolFolder><document> <company>.<aExtension>; aExtension without its dot.
QString DocumentFileName(const QString& aDocument, const QString& aExtension);
// The open company as the names carry it: its code in the company list, else its name; empty
// before a company is loaded.
QString DocumentFileCompany();
