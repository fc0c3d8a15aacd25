// Placeholder translation unit so the library exists before the Qt seam lands.
