# The product's identity: the one place the version lives. The core reads it
# through the generated app_info.hpp; the pages through the generated
# app-info.json that Vite inlines.
set(ORVELLE_PRODUCT_NAME "Orvelle")
set(ORVELLE_VERSION "0.13.2")
set(ORVELLE_PACKAGE_NAME "orvelle")
set(ORVELLE_APP_ID "org.orvelle.Orvelle")
set(ORVELLE_AUTHORS "The Orvelle developers")
