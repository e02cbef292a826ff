# Worksheet export: the file dialog's title, the LaTeX row's name and the
# progress form. The other rows share their names with the import.

string 0x04D2002B kStrExportTitle "Export the table"
string 0x04D2003B kStrFilterLatex "LaTeX table (*.tex)"
string 0x04D2004B kStrExportProgressTitle "Exporting %s"
string 0x04D2004C kStrExportProgressText "Writing the lines..."
