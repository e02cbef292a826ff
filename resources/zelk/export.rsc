# Worksheet export: the file dialog's title, the LaTeX row's name and the
# progress form. The other rows share their names with the import.

string 0x04D2002B "Export the table"
string 0x04D2003B "LaTeX table (*.tex)"
string 0x04D2004B "Exporting %s"
string 0x04D2004C "Writing the lines..."
