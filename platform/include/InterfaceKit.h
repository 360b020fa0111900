#ifndef _INTERFACE_KIT_H
#define _INTERFACE_KIT_H

#include "Alert.h"
#include "Bitmap.h"
#include "Box.h"
#include "Button.h"
#include "CheckBox.h"
#include "Control.h"
#include "Font.h"
#include "InterfaceDefs.h"
#include "Menu.h"
#include "MenuBar.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "PopUpMenu.h"
#include "RadioButton.h"
#include "Region.h"
#include "Screen.h"
#include "ScrollBar.h"
#include "ScrollView.h"
#include "StringView.h"
#include "TextControl.h"
#include "TextView.h"
#include "View.h"
#include "Window.h"

#endif
