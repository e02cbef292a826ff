#pragma once
// Joining two paths into one, combining the selection into one path and
// splitting a path into its pieces. Stand-ins until they are built: each
// says the command is not available yet.
struct DrawingDoc;

void joinSelection(DrawingDoc *doc);
void combineSelection(DrawingDoc *doc);
void splitSelection(DrawingDoc *doc);
