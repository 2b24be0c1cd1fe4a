// Spanish texts of the message catalog.

#include <iterator>

#include "i18n/language_tables.h"

namespace {

// Rows of message id and Spanish text. The decimal sign is a row of its own, IDS_DECIMAL_POINT,
// and is a comma here, so one and a half gigabytes reads "1,5 GB" through IDS_SIZE_GB.
// IDS_SUMMARY_SPACE therefore parts its two values with a semicolon: "Espacio necesario: 1,5 GB;
// disponible: 20 GB" cannot be misread as a longer number. IDS_PERCENT has a space before the
// sign, giving "45 %". The IDS_ERROR_REASON_ texts give the cause and, where the user can act on
// it, a remedy ending in "inténtelo de nuevo"; the DAMAGED, BADNAME and OTHER texts give the cause
// alone.
const CatalogEntry kEntries[] = {
    {"IDS_WIZARD_BACK", "< Atrás"},
    {"IDS_WIZARD_NEXT", "Siguiente >"},
    {"IDS_WIZARD_FINISH", "Finalizar"},
    {"IDS_WIZARD_CANCEL", "Cancelar"},
    {"IDS_ACCEPT_CANCEL", "¿Está seguro de que desea cancelar la instalación?"},
    {"IDS_TITLE_INSTALLER", "Instalación de la configuración"},
    {"IDS_PREPARECOPY", "Preparando la copia..."},
    {"IDS_INSTALL_ERROR", "Error de instalación"},
    {"IDS_ERROR_NOSOURCE",
     "No se encontró el archivo de distribución qrn5.pkz."},
    {"IDS_ERROR_NOTARGET",
     "No se admite la instalación de plantillas en el directorio actual."},
    {"IDS_ERROR_NOSPACE",
     "No hay suficiente espacio disponible en el directorio Temp."},
    {"IDS_CHOOSEDIR_FOLDER", "&Carpeta:"},
    {"IDS_CHOOSEDIR_TITLE", "Elegir directorio"},
    {"IDR_MAINFRAME", "Instalación de la configuración"},
    {"IDS_SETUP_EMPTYTARGET",
     "Especifique una ruta correcta al directorio de plantillas."},
    {"IDS_INSTALL_FINISH", "Copia finalizada."},
    {"IDS_ERROR_DAMAGEDSOURCE",
     "El archivo de distribución qrn5.pkz está dañado o no está diseñado para "
     "este programa de instalación."},
    {"IDS_DEFPRODUCT", "<Producto>"},
    {"IDS_DEFPROVIDER", "<Proveedor>"},
    {"IDS_SUCCESS_FINISH", "La configuración se instaló correctamente."},
    {"IDS_SUCCESS_OPENDESCR",
     "Abrir la descripción del paquete de distribución"},
    {"IDS_PROGRESS_START", "Copiando archivos..."},
    {"IDS_ERROR_FINISH",
     "Se produjo un error durante el proceso de instalación. Instalación "
     "cancelada. No se ha modificado el directorio de plantillas."},
    {"IDS_CANCEL_FINISH",
     "Instalación cancelada. No se ha modificado el directorio de plantillas."},
    {"IDS_BROWSE_SELDIR", "Directorio seleccionado:"},
    {"IDS_BROWSE_OK", "Seleccionar"},
    {"IDS_BROWSE_CANCEL", "Cancelar"},
    {"IDS_WELCOME_TITLE", "Bienvenido al programa de instalación del producto"},
    {"IDS_SETUP_EXISTEDTARGET",
     "El directorio de instalación contiene archivos que podrían modificarse "
     "durante el proceso de instalación. ¿Desea continuar?"},
    {"IDS_DESTINATION_PROMPT",
     "Especifique la ruta al directorio de plantillas. El programa de "
     "instalación instalará las plantillas y los archivos de configuración en "
     "el directorio especificado."},
    {"IDS_TEMPLATE_CATALOG", "Directorio de plantillas:"},
    {"IDS_MSGBOX_YES", "Sí"},
    {"IDS_MSGBOX_NO", "No"},
    {"IDS_MSGBOX_OK", "Aceptar"},
    {"IDS_ERROR_REASON_NOSPACE", "No hay suficiente espacio libre en el disco. Libere espacio o elija una carpeta en otro disco e inténtelo de nuevo."},
    {"IDS_ERROR_REASON_ACCESS", "No tiene permiso para escribir ahí. Elija una carpeta propia o pida a su propietario permiso de escritura e inténtelo de nuevo."},
    {"IDS_ERROR_REASON_READONLY", "El sistema de archivos es de solo lectura. Elija una carpeta en un disco en el que se pueda escribir e inténtelo de nuevo."},
    {"IDS_ERROR_REASON_DAMAGED", "Los datos del paquete de distribución están dañados."},
    {"IDS_ERROR_REASON_BADNAME", "El nombre de archivo no está permitido."},
    {"IDS_ERROR_REASON_OTHER", "No se pudo escribir el archivo."},
    {"IDS_TARGET_NOTDIR", "Esta ruta no es una carpeta."},
    {"IDS_TARGET_NOTWRITABLE", "No tiene permiso para crear archivos en esta carpeta."},
    {"IDS_TARGET_READONLY", "Esta carpeta está en un sistema de archivos de solo lectura."},
    {"IDS_TARGET_NOSPACE", "No hay suficiente espacio libre en este disco para las plantillas."},
    {"IDS_TARGET_OTHERUSER", "Esta carpeta pertenece a otro usuario. Ejecute la instalación como ese usuario."},
    {"IDS_TARGET_UNUSABLE", "Esta carpeta no se puede usar."},
    {"IDS_ERROR_NOTOOLKIT",
     "Este instalador necesita GTK+ 2 para mostrar su ventana, y GTK+ 2 no "
     "está instalado. Instale el paquete que lo proporciona: libgtk2.0-0 "
     "en Debian y Ubuntu, gtk2 en Fedora y openSUSE. Una instalación "
     "silenciosa (-S) no necesita ventana."},
    {"IDS_ERROR_NOX11",
     "La ventana de este instalador necesita una pantalla X11, y no "
     "hay ninguna. En un escritorio Wayland, XWayland la proporciona: "
     "instale XWayland o actívelo en la configuración del "
     "escritorio. Una instalación silenciosa (-S) no necesita "
     "ventana."},
    {"IDS_PROGRESS_WAITING", "Esperando a que termine otra instalación en esta carpeta..."},
    {"IDS_WELCOME_TEXT",
     "{1} {2} ({3})."},
    {"IDS_PERCENT",
     "{1} %"},
    {"IDS_ERROR_REASON_DIRINWAY",
     "Una carpeta tiene el nombre de un archivo que se va a instalar. Cambie el nombre de la carpeta o muévala e inténtelo de nuevo."},
    {"IDS_ERROR_REASON_FILEINWAY",
     "Un archivo tiene el nombre de una carpeta que se va a instalar. Cambie el nombre del archivo o muévalo e inténtelo de nuevo."},
    {"IDS_ERROR_REASON_NAMETOOLONG",
     "Un nombre es demasiado largo para este sistema de archivos. Elija una carpeta con una ruta más corta o en otro disco e inténtelo de nuevo."},
    {"IDS_ERROR_REASON_IOERROR",
     "El disco ha notificado un error. Compruebe el disco o elija una carpeta en otro disco e inténtelo de nuevo."},
    {"IDS_ERROR_REASON_FOREIGNLINK",
     "Un enlace simbólico de esa ubicación pertenece a otro usuario y no se sigue. Pida a ese usuario que lo elimine o elija otra carpeta e inténtelo de nuevo."},
    {"IDS_WIZARD_CLOSE",
     "Cerrar"},
    {"IDS_PROGRESS_COUNT",
     "Archivo {1} de {2}"},
    {"IDS_SUMMARY_READY",
     "La instalación está lista para comenzar. Todavía no se ha modificado nada."},
    {"IDS_SUMMARY_WRITE",
     "Archivos que se escribirán: {1} ({2})"},
    {"IDS_SUMMARY_REPLACE",
     "De ellos, reemplazan copias anteriores: {1} (las copias anteriores se conservan hasta que termine la instalación)"},
    {"IDS_COUNT_KEPT",
     "Archivos que se conservan porque la copia instalada es más reciente: {1}"},
    {"IDS_COUNT_UNCHANGED",
     "Archivos ya actualizados: {1}"},
    {"IDS_SUMMARY_SPACE",
     "Espacio necesario: {1}; disponible: {2}"},
    {"IDS_RESULT_WRITTEN",
     "Archivos escritos: {1}"},
    {"IDS_RESULT_REPLACED",
     "Copias anteriores reemplazadas: {1}"},
    {"IDS_SIZE_KB",
     "{1} KB"},
    {"IDS_SIZE_MB",
     "{1} MB"},
    {"IDS_SIZE_GB",
     "{1} GB"},
    {"IDS_DECIMAL_POINT",
     ","},
    {"IDS_OPEN_FOLDER",
     "Abrir carpeta"},
    {"IDS_CONFIG_NOTRECORDED",
     "Las plantillas se instalaron, pero no se pudo actualizar la configuración del iniciador: es posible que el iniciador no las encuentre."},
};

}  // namespace

// Binds the Spanish rows to their count. It has to stand below kEntries, because the array is
// declared without a bound and gets its length from the closing brace of its initializer; only
// then can std::size read it. std::size also rejects a plain pointer, so if kEntries were ever
// turned into one, this line would stop compiling instead of giving a wrong count, as dividing two
// sizeof values could. The function comes from <iterator> and needs C++17. No row is copied here:
// the object refers to the array, which has static storage and stays valid until the program ends.
const LanguageTexts kSpanishTexts = {kEntries, std::size(kEntries)};
