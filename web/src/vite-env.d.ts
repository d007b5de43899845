/// <reference types="vite/client" />
declare const __APP_VERSION__: string;
declare const __PRODUCT_NAME__: string;
