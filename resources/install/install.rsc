# Texts of the installer. The layer's texts come from zelk/layer.rsc.

# Labels of the button that ends the installer or stops an installation.
string 0x00010000 "Exit"
string 0x00010001 "Abort"
