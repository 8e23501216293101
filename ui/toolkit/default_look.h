// Our own default look for the controls: flat faces, an outline, white text,
// sized for a touch screen and in the interface's blue (0xFF628ACE). Sets the
// default elements of a dialog for every control kind.
#pragma once

class CDXUTDialog;

void InitDefaultElements(CDXUTDialog* pDialog);
